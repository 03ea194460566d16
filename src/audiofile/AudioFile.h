#pragma once
// The format-neutral face of a sound file: name, sample format, opening for
// reading or writing, and samples as 32-bit floats in -1 ... +1, counted in
// samples (not frames) and interleaved frame by frame as in the file.
//
// Reading: SetFileName, OpenRead (parses the header, sets the format and
// SampleFrames), ReadSamples repeatedly, Close. Writing: set the format and
// SampleFrames, OpenWrite (writes the header), WriteSamples, Close. The
// format setters do nothing while the file is open.
//
// A file object is used by one thread at a time; it does I/O and allocates,
// so it never runs on the audio thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/AudioFileTag.h"
#include "audiofile/SampleCodec.h"
#include "audiofile/SampleEncoding.h"
#include "audiofile/Stream.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

class TAudioFile;

// The most channels a reader accepts (the driver host's limit): a header
// claiming more is refused before any buffer is sized by it.
inline constexpr int32_t kMaximumFileChannels = 1024;

// The rates a reader accepts, the program's range: a header's rate sets
// transform lengths, so one outside it is refused when the file is opened.
inline constexpr double kMinimumFileRate = 1, kMaximumFileRate = 384000;

// A class reference, as the format registry keeps it: the class's name, its
// parent (null for TAudioFile) and a factory (null for abstract classes).
struct TAudioFileClass {
  const char* Name;
  const TAudioFileClass* Parent;
  std::unique_ptr<TAudioFile> (*Create)();
  bool InheritsFrom(const TAudioFileClass& Ancestor) const;
};

template <typename T>
std::unique_ptr<TAudioFile> CreateAudioFile() {
  return std::make_unique<T>();
}

enum class TAudioFileState { fsClosed, fsReading, fsWriting };

class TAudioFile {
public:
  TAudioFile() = default;
  // Each format's destructor closes the file (completing a written header);
  // an error while closing is dropped there, so call Close yourself when you
  // need to know that a written file is complete.
  virtual ~TAudioFile();
  TAudioFile(const TAudioFile&) = delete;
  TAudioFile& operator=(const TAudioFile&) = delete;

  static const TAudioFileClass& ClassType();
  virtual const TAudioFileClass& FileClass() const = 0;

  const std::string& FileName() const { return FFileName; }
  // A different name closes an open file first; the same name changes nothing.
  void SetFileName(const std::string& Value);
  // Uses Stream instead of opening FileName on the next OpenRead or
  // OpenWrite (a file in memory, say). Closes an open file first.
  void AttachStream(std::unique_ptr<TStream> Stream);

  int32_t BufferSize() const { return FBufferSize; }
  // Kept for callers that size their own blocks by it; no read or write uses it.
  void SetBufferSize(int32_t Frames) { FBufferSize = Frames; }

  TAudioFileState State() const { return FState; }
  const std::vector<std::unique_ptr<TAudioFileTag>>& Tags() const { return FTags; }
  // What the reader of an opened file found wrong in it and worked around,
  // as libsndfile's log keeps it: one sentence each, saying what was wrong
  // and what was assumed. Empty for a well-formed file; each OpenRead starts
  // it afresh. An early end of the data is not listed here (ShortfallText).
  const std::vector<std::string>& Repairs() const { return FRepairs; }

  virtual void SetBitsPerSample(int32_t Value) = 0;
  virtual void SetChannels(int32_t Value) = 0;
  virtual void SetSampleRate(double Value) = 0;
  virtual void SetSampleFrames(TFrame Value) = 0;
  virtual TFrame SampleFrames() const { return 0; }
  // The frames an opened file's header declares; -1 when it does not say
  // (a size left open by a writer to a pipe, a decoded format). More than
  // SampleFrames when the file ends early: the frames present are read.
  TFrame DeclaredFrames() const { return FDeclaredFrames; }
  virtual int32_t BitsPerSample() const { return -1; }
  virtual int32_t Channels() const { return -1; }
  virtual double SampleRate() const { return -1.0; }
  // Seconds of sample data; 0 when the rate, channel count or bit depth is 0.
  virtual double Duration() const;
  virtual bool FormatValid() const { return false; }
  // Why an opened file's format is not valid, as a sentence for the user;
  // empty when it is valid.
  virtual std::string FormatProblem() const;
  // Sample-data bytes delivered since the start of the data; -1 when closed.
  virtual int64_t DataPosition() const;
  virtual TSampleEncoding Encoding() const = 0;
  virtual void SetEncoding(TSampleEncoding Value) = 0;

  // Bytes of sample data as stored (PCM and float) or as decoded 16-bit PCM
  // (ADPCM, MPEG); returns how many were copied.
  virtual int64_t ReadRawData(void* Buffer, int64_t ByteCount);
  virtual int64_t WriteRawData(const void* Buffer, int64_t ByteCount);
  // Close, then OpenRead; never throws, leaves the object as far as it got.
  virtual void Reopen();
  virtual void OpenWrite() = 0;
  virtual void OpenRead() = 0;
  // OpenRead for a caller that needs the format, the frame count and the
  // tags but no samples (a file's description): a format that OpenRead
  // decodes whole into memory is only scanned, and its samples then read as
  // silence. The other formats open as OpenRead opens them.
  virtual void OpenReadHeader() { OpenRead(); }
  // Completes a written file (sizes in the header) and releases the stream.
  virtual void Close();
  virtual bool SeekToFrame(TFrame Frame);
  // Reads Count interleaved samples; samples past the end of the data read as 0.
  virtual void ReadSamples(float* Samples, TFrame Count);
  // A deinterleaving read form that no format here provides (AU refuses it
  // with "Unsupported!"); calling it on the others is a programming error.
  virtual void ReadSamplesPerChannel(TArrayOfSingleArray& Data, TFrame Frames);
  virtual void WriteSamples(const float* Samples, TFrame Count);

protected:
  // The attached stream, or FileName opened for reading.
  TStream& StreamForReading();
  // The attached stream rewound, or FileName created (truncated).
  TStream& StreamForWriting();
  // Finishes and releases the stream and the codec; state becomes closed.
  void ReleaseStream();
  void RequireState(TAudioFileState Wanted, const char* Operation) const;
  // Close for destructors: errors are dropped (call Close to see them).
  void CloseQuietly() noexcept;
  // Throws unless Rate lies in the readers' range; Format names the kind
  // of file ("WAV").
  static void RequireReadableRate(double Rate, const char* Format);
  void NoteRepair(std::string Text) { FRepairs.push_back(std::move(Text)); }
  // Notes a form size (RIFF, FORM) that does not match the file's length;
  // the reader uses the length.
  void NoteFormSize(const char* Form, int64_t Declared, int64_t Actual);
  // Notes the Bytes % FrameBytes trailing bytes of a data block that make
  // no whole frame; the reader leaves them out.
  void NotePartialFrame(int64_t Bytes, int64_t FrameBytes);

  std::string FFileName;
  std::unique_ptr<TStream> FStream;
  std::unique_ptr<TSampleCodec> FCodec;
  TAudioFileState FState = TAudioFileState::fsClosed;
  int64_t FDataSize = 0; // bytes of sample data
  int32_t FBytesPerSample = 0;
  int32_t FBufferSize = 0;
  TFrame FDeclaredFrames = -1;
  std::vector<std::unique_ptr<TAudioFileTag>> FTags;
  std::vector<std::string> FRepairs;
};
