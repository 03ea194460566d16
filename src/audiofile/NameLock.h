#pragma once
// A lock on a file name, held through a hidden empty file beside it
// (".NAME.SUFFIX") under an open-file-description lock: the kernel drops the
// lock when its holder ends, however it ends (SIGKILL included), so a lock
// file a killed program left behind is free to take over. The holder
// removes the file when it lets go; a program that opened it just before
// finds, once it holds the lock, that the name now refers to another file
// (or none) and tries again.
//
// Any thread but the audio thread (it does I/O); one object per lock.
#include <optional>
#include <string>

class TNameLock {
public:
  // Waits for the lock on LockFile. Throws std::system_error (the errno,
  // and what saying why the file cannot be created: FileCreationProblem).
  static TNameLock Wait(const std::string& LockFile);
  // The lock, if no one else holds it; throws as Wait does.
  static std::optional<TNameLock> Try(const std::string& LockFile);
  // Whether a living program holds the lock on LockFile.
  static bool Held(const std::string& LockFile);

  TNameLock(TNameLock&& Other) noexcept;
  TNameLock& operator=(TNameLock&& Other) noexcept;
  TNameLock(const TNameLock&) = delete;
  TNameLock& operator=(const TNameLock&) = delete;
  // Removes the lock file, then lets go.
  ~TNameLock();

private:
  void Release() noexcept;

  TNameLock(std::string LockFile, int Descriptor) : FFile(std::move(LockFile)), FFd(Descriptor) {}
  static std::optional<TNameLock> Acquire(const std::string& LockFile, bool Wait);
  std::string FFile;
  int FFd = -1;
};

// The hidden file beside Name that locks it: "dir/ir1.wav", "claim" ->
// "dir/.ir1.wav.claim".
std::string LockFileName(const std::string& Name, const std::string& Suffix);
