#pragma once
// A new user's first start, when no settings file exists yet: the windows
// choose what lets one click on "Start >>" measure on the simulated device
// (the first driver, its first channels, a 65536-sample sweep, "ir?.wav").
// A settings file that exists is read as it is, whatever it holds.
//
// Window thread (or any one thread).
#include <cstdint>
#include <filesystem>
#include <functional>

inline constexpr int32_t kFirstStartSweepSize = 65536;
inline constexpr const char* kFirstStartResultName = "ir?.wav";

// True when there is no settings file at SettingsPath yet.
bool IsFirstStart(const std::filesystem::path& SettingsPath);

// Where a first start saves its results: StartFolder (where the program was
// started) when Writable says it can be written, else Home when that can,
// else StartFolder all the same (saving then says why it cannot).
std::filesystem::path
ChooseFirstResultFolder(const std::filesystem::path& StartFolder, const std::filesystem::path& Home,
                        const std::function<bool(const std::filesystem::path&)>& Writable);

// The same for this process: its working folder, $HOME, and the file
// system's answer whether a folder can be written.
std::filesystem::path FirstResultFolder();
