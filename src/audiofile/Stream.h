#pragma once
// Byte streams the audio files read and write: a buffered file and a block
// of memory. Positions are 64-bit; a seek may go past the end, where reads
// return nothing. Not thread-safe: one file object uses its stream at a time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStream {
public:
  virtual ~TStream() = default;
  // Copies up to Count bytes and returns how many it copied (fewer at the end).
  virtual size_t Read(void* Buffer, size_t Count) = 0;
  // Writes all Count bytes or throws EAudioFileError.
  virtual void Write(const void* Buffer, size_t Count) = 0;
  virtual void Seek(int64_t Position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;

  int64_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }
};

// A file on disk, read or written through the C library's buffer, so a
// codec's small reads do not each become a system call.
class TFileStream : public TStream {
public:
  enum class TMode { fmRead, fmCreate };
  // Opens FileName; throws EAudioFileError naming the file and the reason.
  TFileStream(const std::string& FileName, TMode Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* Buffer, size_t Count) override;
  void Write(const void* Buffer, size_t Count) override;
  void Seek(int64_t Position) override;
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return FSize; }
  // Flushes and closes; throws when buffered data cannot be written.
  void Finish();

private:
  void Reposition();
  std::string FFileName;
  std::FILE* FFile = nullptr;
  int64_t FPosition = 0;
  int64_t FSize = 0;
  bool FNeedSeek = false;
  std::vector<char> FBuffer;
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> Data) : FData(std::move(Data)) {}
  TMemoryStream(const void* Data, size_t Size);

  size_t Read(void* Buffer, size_t Count) override;
  void Write(const void* Buffer, size_t Count) override;
  void Seek(int64_t Position) override { FPosition = Position < 0 ? 0 : Position; }
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  const std::vector<uint8_t>& Data() const { return FData; }

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};
