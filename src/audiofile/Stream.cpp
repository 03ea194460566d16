#include "audiofile/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audiofile/AudioFileError.h"

namespace {
constexpr size_t kFileBufferSize = 64 * 1024;

std::string Reason() {
  return std::strerror(errno);
}
} // namespace

TFileStream::TFileStream(const std::string& FileName, TMode Mode)
    : FFileName(FileName), FBuffer(kFileBufferSize) {
  const bool reading = Mode == TMode::fmRead;
  const std::string verb = reading ? "open" : "create";
  // Opened without waiting, so that a FIFO (whose open would wait for its
  // other end) is refused below instead of blocking for ever.
  const int flags = reading ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC;
  const int fd = ::open(FileName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot " + verb + " \"" + FileName + "\": " + Reason() + ".");
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot " + verb + " \"" + FileName +
                              "\": not a regular file (a folder, a FIFO or a device).");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FFile = ::fdopen(fd, reading ? "rb" : "w+b");
  if (!FFile) {
    const std::string reason = Reason();
    ::close(fd);
    throw EAudioFileError(TAudioFileErrorCode::afCannotOpen,
                          "Cannot " + verb + " \"" + FileName + "\": " + reason + ".");
  }
  std::setvbuf(FFile, FBuffer.data(), _IOFBF, FBuffer.size());
  if (reading) FSize = info.st_size;
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

void TFileStream::Finish() {
  if (!FFile) return;
  const bool failed = std::fflush(FFile) != 0;
  const std::string reason = failed ? Reason() : std::string();
  std::fclose(FFile);
  FFile = nullptr;
  if (failed)
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed,
                          "Cannot write \"" + FFileName + "\": " + reason + ".");
}

void TFileStream::Reposition() {
  if (!FNeedSeek) return;
  if (fseeko(FFile, FPosition, SEEK_SET) != 0)
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed,
                          "Cannot seek in \"" + FFileName + "\": " + Reason() + ".");
  FNeedSeek = false;
}

size_t TFileStream::Read(void* Buffer, size_t Count) {
  if (!FFile || FPosition >= FSize || Count == 0) return 0;
  Reposition();
  const size_t wanted = std::min<size_t>(Count, static_cast<size_t>(FSize - FPosition));
  const size_t got = std::fread(Buffer, 1, wanted, FFile);
  FPosition += static_cast<int64_t>(got);
  if (got < wanted) FNeedSeek = true; // an error or a file that shrank: resync on next use
  return got;
}

void TFileStream::Write(const void* Buffer, size_t Count) {
  if (Count == 0) return;
  if (!FFile)
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed,
                          "Cannot write \"" + FFileName + "\": the file is closed.");
  Reposition();
  if (std::fwrite(Buffer, 1, Count, FFile) != Count) {
    FNeedSeek = true;
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed,
                          "Cannot write \"" + FFileName + "\": " + Reason() + ".");
  }
  FPosition += static_cast<int64_t>(Count);
  FSize = std::max(FSize, FPosition);
}

void TFileStream::Seek(int64_t Position) {
  Position = std::max<int64_t>(Position, 0);
  if (Position == FPosition) return;
  FPosition = Position;
  FNeedSeek = true;
}

TMemoryStream::TMemoryStream(const void* Data, size_t Size)
    : FData(static_cast<const uint8_t*>(Data), static_cast<const uint8_t*>(Data) + Size) {}

size_t TMemoryStream::Read(void* Buffer, size_t Count) {
  if (FPosition >= Size()) return 0;
  const size_t n = std::min<size_t>(Count, static_cast<size_t>(Size() - FPosition));
  if (n) std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += static_cast<int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* Buffer, size_t Count) {
  if (Count == 0) return;
  const size_t end = static_cast<size_t>(FPosition) + Count;
  if (end > FData.size()) FData.resize(end);
  std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition = static_cast<int64_t>(end);
}
