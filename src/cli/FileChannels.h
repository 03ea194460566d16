#pragma once
// What the per-file analysis commands ("analyze", "sti") share: the
// channels of a file that are asked for, how many files run at once, and
// how the failures of several files are told.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "signal/Frames.h"

// The channels of File to analyse: Channel alone when given, else each.
// Check(Frames, Rate) sees the header first (to refuse a file too long
// before anything is read). Throws ECommandError when the file cannot be
// opened or lacks Channel, naming the channels it has.
std::vector<int32_t> FileChannels(const std::string& File, std::optional<int32_t> Channel,
                                  const std::function<void(TFrame Frames, double Rate)>& Check);

// Files analysed at once: one per usable core, as many as the memory
// budget holds BytesOf(frames of the longest file).
int32_t FilesInFlight(const std::vector<std::string>& Files,
                      const std::function<std::size_t(TFrame Frames)>& BytesOf);

// Errors (empty: that file succeeded; each as CliErrorText gives it) told on stderr; a
// single file's failure is thrown instead. Returns how many failed.
std::size_t TellFileErrors(const std::vector<std::string>& Errors);

// ECommandError "N of M files could not be analysed" when Failed > 0.
void ThrowIfFilesFailed(std::size_t Failed, std::size_t Files);
