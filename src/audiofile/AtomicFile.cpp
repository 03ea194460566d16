#include "audiofile/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "audiofile/AudioFile.h"
#include "audiofile/AudioFileError.h"

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& Name) {
  return '"' + Name + '"';
}

[[noreturn]] void Fail(const std::string& Target, const std::string& Why) {
  throw EAudioFileError("Cannot save " + Quoted(Target) + ": " + Why);
}

// fsync of what Name refers to (a file or a folder); false with errno set.
bool Sync(const std::string& Name, int Flags) {
  const int fd = ::open(Name.c_str(), Flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

std::string FolderOf(const std::string& Name) {
  const fs::path folder = fs::path(Name).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}
} // namespace

TAtomicFile::TAtomicFile(const std::string& Target) : FTarget(Target) {
  std::error_code error;
  fs::path target = Target;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    target = fs::weakly_canonical(target, error);
    if (error) Fail(Target, error.message() + ".");
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode))
    Fail(Target, "it is not a regular file (a folder, a FIFO or a device): choose another name.");
  FTarget = target.string();
  FReplaces = exists;

  // A new file gets the usual permissions (0666 less the umask); a
  // replaced one keeps its own.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666;
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.parent_path();
  for (int attempt = 0;; ++attempt) {
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                             "-" + std::to_string(counter.fetch_add(1)) + ".part";
    const std::string temporary = (folder / name).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) (void)::fchmod(fd, mode);
      ::close(fd);
      FTemporary = temporary;
      return;
    }
    if (errno != EEXIST || attempt > 1000)
      Fail(Target, "cannot create a file in the folder " + Quoted(FolderOf(FTarget)) + " (" +
                       std::strerror(errno) + "): choose a folder you can write to.");
  }
}

TAtomicFile::~TAtomicFile() {
  if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TAtomicFile::Commit() {
  const std::string kept = FReplaces ? "; the earlier file is kept." : "; nothing was saved.";
  if (!Sync(FTemporary, O_RDONLY)) Fail(FTarget, std::strerror(errno) + kept);
  if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
    Fail(FTarget, std::strerror(errno) + kept);
  FCommitted = true;
  // The rename itself reaches the disk with the folder; a folder that
  // cannot be synced (some file systems refuse) does not undo the save.
  (void)Sync(FolderOf(FTarget), O_RDONLY | O_DIRECTORY);
}

void SaveAudioFileAtomically(TAudioFile& File, const std::string& FileName,
                             const std::function<void(TAudioFile& Open)>& Write) {
  TAtomicFile file(FileName);
  try {
    File.SetFileName(file.TemporaryName());
    File.OpenWrite();
    Write(File);
    File.Close();
    file.Commit();
  } catch (const std::exception& failure) {
    try {
      File.Close();
    } catch (...) {
    }
    File.SetFileName(FileName);
    // The writers name the file they write: the temporary one here.
    std::string message = failure.what();
    for (std::size_t at; (at = message.find(file.TemporaryName())) != std::string::npos;)
      message.replace(at, file.TemporaryName().size(), FileName);
    if (message.find("; the earlier file is kept.") == std::string::npos &&
        message.find("; nothing was saved.") == std::string::npos)
      message += file.Replaces() ? " The file was not saved; an earlier file of that name is kept."
                                 : " The file was not saved.";
    throw EAudioFileError(message);
  }
  File.SetFileName(FileName);
}
