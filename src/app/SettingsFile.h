#pragma once
// The settings file "RUR.INI": plain sections of key=value lines, keys kept
// exactly as written (spaces included). Every access opens the file, reads or
// writes, and closes it again, so several windows can share one file.
//
// Threads: any one thread at a time (the windows use it from the window
// thread only).
#include <cstdint>
#include <filesystem>
#include <string>

class TSettingsFile {
public:
  explicit TSettingsFile(std::filesystem::path Path) : FPath(std::move(Path)) {}
  const std::filesystem::path& Path() const { return FPath; }

  // A missing file, section or key, or a value that is not a whole decimal
  // number, gives Default.
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const;
  // True for any non-zero integer.
  bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
  std::string ReadString(const std::string& Section, const std::string& Key,
                         const std::string& Default) const;
  // A decimal number written with the system's decimal separator (a point is
  // read too, so a file moved between locales still reads); anything else,
  // or a value that is not finite, gives Default.
  double ReadFloat(const std::string& Section, const std::string& Key, double Default) const;

  // Write one key, keeping everything else in the file. The file is replaced
  // as a whole, so a failed write never leaves half a file behind. False when
  // the file cannot be written; the message goes to standard error.
  bool WriteInteger(const std::string& Section, const std::string& Key, int32_t Value) const;
  bool WriteBool(const std::string& Section, const std::string& Key, bool Value) const;
  bool WriteString(const std::string& Section, const std::string& Key,
                   const std::string& Value) const;
  // The shortest text that reads back as Value, with the system's separator.
  bool WriteFloat(const std::string& Section, const std::string& Key, double Value) const;

private:
  std::filesystem::path FPath;
};

// Where "RUR.INI" lives: in ExecutableFolder when that folder can be written,
// otherwise in the user's configuration folder: $XDG_CONFIG_HOME/zezavo/
// (an absolute XDG_CONFIG_HOME only), else $HOME/.config/zezavo/.
std::filesystem::path ChooseSettingsFilePath(const std::filesystem::path& ExecutableFolder,
                                             const char* XdgConfigHome, const char* Home);

// The same for the running executable and the process environment.
std::filesystem::path DefaultSettingsFilePath();
