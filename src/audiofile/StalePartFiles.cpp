#include "audiofile/StalePartFiles.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool AllDigits(const std::string& Text) {
  return !Text.empty() && Text.find_first_not_of("0123456789") == std::string::npos;
}
} // namespace

std::optional<pid_t> PartFileOwner(const std::string& FileName) {
  constexpr std::string_view kSuffix = ".part";
  if (FileName.size() < 1 + kSuffix.size() || FileName.front() != '.' ||
      !FileName.ends_with(kSuffix))
    return std::nullopt;
  // ".NAME." + "PID-N"
  const std::string stem = FileName.substr(0, FileName.size() - kSuffix.size());
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot < 2) return std::nullopt;
  const std::string tag = stem.substr(dot + 1);
  const std::size_t dash = tag.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::string pid = tag.substr(0, dash), counter = tag.substr(dash + 1);
  if (!AllDigits(pid) || !AllDigits(counter) || pid.size() > 9) return std::nullopt;
  const long value = std::stol(pid);
  if (value <= 0) return std::nullopt;
  return static_cast<pid_t>(value);
}

void RemoveStalePartFiles(const std::string& Folder) {
  std::error_code error;
  for (fs::directory_iterator entry(Folder.empty() ? "." : Folder, error), end;
       !error && entry != end; entry.increment(error)) {
    const std::optional<pid_t> owner = PartFileOwner(entry->path().filename().string());
    if (!owner || *owner == ::getpid()) continue;
    // EPERM: alive, another user's.
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored) && !entry->is_symlink(ignored))
      fs::remove(entry->path(), ignored);
  }
}
