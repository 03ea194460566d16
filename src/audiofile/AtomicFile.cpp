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
#include "audiofile/StalePartFiles.h"

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& Name) {
  return '"' + Name + '"';
}

// Code is afNotSaved when Why says what became of an earlier file.
[[noreturn]] void Fail(const std::string& Target, const std::string& Why,
                       TAudioFileErrorCode Code = TAudioFileErrorCode::afCannotOpen) {
  throw EAudioFileError(Code, "Cannot save " + Quoted(Target) + ": " + Why);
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

std::string FileCreationProblem(const std::string& Name, int Error) {
  const std::string folder = Quoted(FolderOf(Name));
  const std::string why = std::strerror(Error);
  switch (Error) {
  case ENAMETOOLONG: {
    const long longest = ::pathconf(FolderOf(Name).c_str(), _PC_NAME_MAX);
    return "the name is too long for the file system (" + why + ": it takes names of up to " +
           std::to_string(longest > 0 ? longest : 255) +
           " bytes, and saving needs a hidden name some 20 bytes longer than the file's): "
           "choose a shorter name.";
  }
  case EACCES:
  case EPERM:
    return "you may not create files in the folder " + folder + " (" + why +
           "): choose a folder you can write to.";
  case EROFS:
    return "the folder " + folder + " is on a read-only file system (" + why +
           "): choose another folder.";
  case ENOENT:
  case ENOTDIR:
    return "the folder " + folder + " does not exist (" + why +
           "): create it or choose another name.";
  case ENOSPC:
  case EDQUOT:
    return "there is no room in the folder " + folder + " (" + why +
           "): make room or choose another folder.";
  default:
    return "cannot create a file in the folder " + folder + " (" + why +
           "): choose a folder you can write to.";
  }
}

namespace {
// Where a save of Target goes: a symbolic link is saved where it points.
fs::path SavedPath(const std::string& Target) {
  std::error_code error;
  fs::path target = Target;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    target = fs::weakly_canonical(target, error);
    if (error) Fail(Target, error.message() + ".");
  }
  return target;
}

// A temporary file beside Target, created exclusively; -1 with errno set.
int CreateTemporary(const fs::path& Target, std::string& Name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    const std::string name = "." + Target.filename().string() + "." + std::to_string(::getpid()) +
                             "-" + std::to_string(counter.fetch_add(1)) + ".part";
    Name = (Target.parent_path() / name).string();
    const int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt > 1000) return fd;
  }
}
} // namespace

void RequireSavable(const std::string& Target) {
  const fs::path target = SavedPath(Target);
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) Fail(Target, FileCreationProblem(target.string(), errno));
  ::close(fd);
  ::unlink(temporary.c_str());
}

TAtomicFile::TAtomicFile(const std::string& Target) : FTarget(Target) {
  const fs::path target = SavedPath(Target);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode))
    Fail(Target, "it is not a regular file (a folder, a FIFO or a device): choose another name.");
  FTarget = target.string();
  FReplaces = exists;

  // A new file gets the usual permissions (0666 less the umask); a
  // replaced one keeps its own.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666;
  RemoveStalePartFiles(target.parent_path().string());
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) Fail(Target, FileCreationProblem(FTarget, errno));
  if (exists) (void)::fchmod(fd, mode);
  ::close(fd);
  FTemporary = temporary;
}

TAtomicFile::~TAtomicFile() {
  if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TAtomicFile::Commit() {
  const std::string kept = FReplaces ? "; the earlier file is kept." : "; nothing was saved.";
  if (!Sync(FTemporary, O_RDONLY))
    Fail(FTarget, std::strerror(errno) + kept, TAudioFileErrorCode::afNotSaved);
  if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
    Fail(FTarget, std::strerror(errno) + kept, TAudioFileErrorCode::afNotSaved);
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
    const auto* fault = dynamic_cast<const EAudioFileError*>(&failure);
    if (!fault || fault->Code() != TAudioFileErrorCode::afNotSaved)
      message += file.Replaces() ? " The file was not saved; an earlier file of that name is kept."
                                 : " The file was not saved.";
    throw EAudioFileError(TAudioFileErrorCode::afNotSaved, message);
  }
  File.SetFileName(FileName);
}
