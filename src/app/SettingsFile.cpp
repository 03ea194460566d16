#include "app/SettingsFile.h"

// Keys and values are bytes: UTF-8 passes through as it is.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace {
constexpr const char* kFileName = "RUR.INI";

// Loads the file if there is one; a missing or unreadable file reads as empty.
void Load(const std::filesystem::path& Path, CSimpleIniA& Ini) {
  Ini.SetUnicode(true);
  Ini.SetSpaces(false);
  Ini.LoadFile(Path.c_str());
}

bool Complain(const std::filesystem::path& Path, const std::string& Why) {
  std::fprintf(stderr, "Zezavo: cannot write the settings file %s (%s); the setting is lost.\n",
               Path.c_str(), Why.c_str());
  return false;
}

bool Write(const std::filesystem::path& Path, const std::string& Section, const std::string& Key,
           const std::string& Value) {
  CSimpleIniA ini;
  Load(Path, ini);
  if (ini.SetValue(Section.c_str(), Key.c_str(), Value.c_str()) < 0)
    return Complain(Path, "out of memory");
  std::string text;
  if (ini.Save(text) < 0) return Complain(Path, "out of memory");

  std::error_code error;
  if (Path.has_parent_path()) std::filesystem::create_directories(Path.parent_path(), error);
  // Written beside the file, then renamed over it: readers see the old file
  // or the new one, never a part.
  std::filesystem::path temporary = Path;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return Complain(Path, "the folder cannot be written");
    }
  }
  std::filesystem::rename(temporary, Path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return Complain(Path, error.message());
  }
  return true;
}

// The decimal separator of the process locale (the window toolkit takes the
// system's locale at start-up).
std::string DecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  const char* point = conventions ? conventions->decimal_point : nullptr;
  return point && *point ? point : ".";
}

bool CanWriteIn(const std::filesystem::path& Folder) {
  std::error_code error;
  return std::filesystem::is_directory(Folder, error) && ::access(Folder.c_str(), W_OK) == 0;
}
} // namespace

int32_t TSettingsFile::ReadInteger(const std::string& Section, const std::string& Key,
                                   int32_t Default) const {
  const std::string text = ReadString(Section, Key, "");
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty() ? value : Default;
}

bool TSettingsFile::ReadBool(const std::string& Section, const std::string& Key,
                             bool Default) const {
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

double TSettingsFile::ReadFloat(const std::string& Section, const std::string& Key,
                                double Default) const {
  std::string text = ReadString(Section, Key, "");
  const std::string separator = DecimalSeparator();
  if (separator != ".")
    if (const auto at = text.find(separator); at != std::string::npos)
      text.replace(at, separator.size(), ".");
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return error == std::errc() && stop == end && !text.empty() && std::isfinite(value) ? value
                                                                                      : Default;
}

std::string TSettingsFile::ReadString(const std::string& Section, const std::string& Key,
                                      const std::string& Default) const {
  CSimpleIniA ini;
  Load(FPath, ini);
  const char* value = ini.GetValue(Section.c_str(), Key.c_str(), nullptr);
  return value ? std::string(value) : Default;
}

bool TSettingsFile::WriteInteger(const std::string& Section, const std::string& Key,
                                 int32_t Value) const {
  return Write(FPath, Section, Key, std::to_string(Value));
}

bool TSettingsFile::WriteBool(const std::string& Section, const std::string& Key,
                              bool Value) const {
  return Write(FPath, Section, Key, Value ? "1" : "0");
}

bool TSettingsFile::WriteString(const std::string& Section, const std::string& Key,
                                const std::string& Value) const {
  return Write(FPath, Section, Key, Value);
}

bool TSettingsFile::WriteFloat(const std::string& Section, const std::string& Key,
                               double Value) const {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed);
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (const auto at = text.find('.'); at != std::string::npos)
    text.replace(at, 1, DecimalSeparator());
  return Write(FPath, Section, Key, text);
}

std::filesystem::path ChooseSettingsFilePath(const std::filesystem::path& ExecutableFolder,
                                             const char* XdgConfigHome, const char* Home) {
  if (CanWriteIn(ExecutableFolder)) return ExecutableFolder / kFileName;
  std::filesystem::path config;
  if (XdgConfigHome && std::filesystem::path(XdgConfigHome).is_absolute())
    config = XdgConfigHome;
  else
    config = std::filesystem::path(Home ? Home : "") / ".config";
  return config / "zezavo" / kFileName;
}

std::filesystem::path DefaultSettingsFilePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return ChooseSettingsFilePath(error ? std::filesystem::path() : executable.parent_path(),
                                std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}
