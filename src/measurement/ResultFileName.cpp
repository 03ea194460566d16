#include "measurement/ResultFileName.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
std::string Numbered(const std::string& Text, std::size_t Mark, uint64_t N) {
  std::string candidate = Text;
  candidate.replace(Mark, 1, std::to_string(N));
  return candidate;
}
} // namespace

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) return Text;
  for (uint64_t n = 1;; ++n) {
    std::string candidate = Numbered(Text, mark, n);
    if (!Exists(candidate)) return candidate;
  }
}

std::string ResolveResultFileName(const std::string& Text) {
  return ResolveResultFileName(Text, [](const std::string& Name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Name, error));
  });
}

TResultNameReservation::TResultNameReservation(const std::string& Text) {
  const std::size_t mark = Text.find('?');
  if (mark == std::string::npos) {
    FFileName = Text;
    return;
  }
  // Starting at the first free number as the window counts, then past
  // whatever another program claimed in between.
  uint64_t n = 1;
  const std::string first = ResolveResultFileName(Text);
  while (Numbered(Text, mark, n) != first)
    ++n;
  for (;; ++n) {
    const std::string candidate = Numbered(Text, mark, n);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw std::runtime_error("Cannot create the result file \"" + candidate + "\": " +
                               std::strerror(errno) + ". Choose a folder you can write to.");
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
      FDevice = info.st_dev;
      FInode = info.st_ino;
    }
    ::close(fd);
    FFileName = candidate;
    FPlaceholder = true;
    return;
  }
}

TResultNameReservation::~TResultNameReservation() {
  if (!FPlaceholder) return;
  struct stat info {};
  if (::lstat(FFileName.c_str(), &info) == 0 && info.st_dev == FDevice && info.st_ino == FInode &&
      info.st_size == 0)
    ::unlink(FFileName.c_str());
}
