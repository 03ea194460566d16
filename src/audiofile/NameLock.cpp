#include "audiofile/NameLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "audiofile/AtomicFile.h"

namespace {
struct flock WholeFile(short Type) {
  struct flock lock {};
  lock.l_type = Type;
  lock.l_whence = SEEK_SET; // l_start = l_len = 0: the whole file
  return lock;
}

[[noreturn]] void Fail(const char* What, const std::string& LockFile, int Error) {
  throw std::system_error(Error, std::generic_category(),
                          std::string(What) + " \"" + LockFile +
                              "\": " + FileCreationProblem(LockFile, Error));
}

// Whether Fd is still the file Name refers to.
bool StillNamed(int Fd, const std::string& Name) {
  struct stat open {
  }, named{};
  return ::fstat(Fd, &open) == 0 && ::stat(Name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

std::string LockFileName(const std::string& Name, const std::string& Suffix) {
  std::filesystem::path path(Name);
  path.replace_filename("." + path.filename().string() + "." + Suffix);
  return path.string();
}

std::optional<TNameLock> TNameLock::Acquire(const std::string& LockFile, bool Wait) {
  for (;;) {
    const int fd = ::open(LockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) Fail("Cannot create", LockFile, errno);
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EINTR) continue;
      if (!Wait && (error == EAGAIN || error == EACCES)) return std::nullopt;
      Fail("Cannot lock", LockFile, error);
    }
    if (StillNamed(fd, LockFile)) return TNameLock(LockFile, fd);
    // Its holder removed it meanwhile: the lock is on a file no one sees.
    ::close(fd);
  }
}

TNameLock TNameLock::Wait(const std::string& LockFile) {
  return std::move(*Acquire(LockFile, true));
}

std::optional<TNameLock> TNameLock::Try(const std::string& LockFile) {
  return Acquire(LockFile, false);
}

bool TNameLock::Held(const std::string& LockFile) {
  const int fd = ::open(LockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = WholeFile(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

TNameLock::TNameLock(TNameLock&& Other) noexcept : FFile(std::move(Other.FFile)), FFd(Other.FFd) {
  Other.FFd = -1;
}

TNameLock& TNameLock::operator=(TNameLock&& Other) noexcept {
  if (this != &Other) {
    Release();
    FFile = std::move(Other.FFile);
    FFd = Other.FFd;
    Other.FFd = -1;
  }
  return *this;
}

TNameLock::~TNameLock() {
  Release();
}

void TNameLock::Release() noexcept {
  if (FFd < 0) return;
  ::unlink(FFile.c_str());
  ::close(FFd);
  FFd = -1;
}
