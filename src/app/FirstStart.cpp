#include "app/FirstStart.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

bool IsFirstStart(const std::filesystem::path& SettingsPath) {
  std::error_code error;
  return !std::filesystem::exists(SettingsPath, error) && !error;
}

std::filesystem::path
ChooseFirstResultFolder(const std::filesystem::path& StartFolder, const std::filesystem::path& Home,
                        const std::function<bool(const std::filesystem::path&)>& Writable) {
  if (!StartFolder.empty() && Writable(StartFolder)) return StartFolder;
  if (!Home.empty() && Writable(Home)) return Home;
  return StartFolder;
}

std::filesystem::path FirstResultFolder() {
  std::error_code error;
  const std::filesystem::path start = std::filesystem::current_path(error);
  const char* home = std::getenv("HOME");
  return ChooseFirstResultFolder(error ? std::filesystem::path() : start, home ? home : "",
                                 [](const std::filesystem::path& Folder) {
                                   std::error_code e;
                                   return std::filesystem::is_directory(Folder, e) &&
                                          access(Folder.c_str(), W_OK) == 0;
                                 });
}
