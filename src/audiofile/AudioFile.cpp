#include "audiofile/AudioFile.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "audiofile/AudioFileError.h"

bool TAudioFileClass::InheritsFrom(const TAudioFileClass& Ancestor) const {
  for (const TAudioFileClass* c = this; c; c = c->Parent)
    if (c == &Ancestor) return true;
  return false;
}

const TAudioFileClass& TAudioFile::ClassType() {
  static const TAudioFileClass type{"TAudioFile", nullptr, nullptr};
  return type;
}

TAudioFile::~TAudioFile() {
  // Only the stream is released here: the derived part that would complete
  // a written header is already gone, so a writer must be closed by its owner.
  try {
    ReleaseStream();
  } catch (...) {
  }
}

void TAudioFile::SetFileName(const std::string& Value) {
  if (Value == FFileName) return;
  if (FState != TAudioFileState::fsClosed) Close();
  FFileName = Value;
}

void TAudioFile::AttachStream(std::unique_ptr<TStream> Stream) {
  if (FState != TAudioFileState::fsClosed) Close();
  FCodec.reset();
  FStream = std::move(Stream);
}

double TAudioFile::Duration() const {
  const double rate = SampleRate();
  const int32_t channels = Channels();
  if (rate == 0 || channels == 0 || BitsPerSample() == 0 || FBytesPerSample == 0) return 0;
  return FDataSize / (channels * rate * FBytesPerSample);
}

std::string TAudioFile::FormatProblem() const {
  return FormatValid() ? std::string()
                       : "its format is not valid: check that it is a complete sound file.";
}

int64_t TAudioFile::DataPosition() const {
  return FCodec ? FCodec->Position() : -1;
}

void TAudioFile::RequireState(TAudioFileState Wanted, const char* Operation) const {
  if (FState != Wanted)
    throw std::logic_error(std::string(Operation) + ": the file is not open for " +
                           (Wanted == TAudioFileState::fsReading ? "reading" : "writing"));
}

int64_t TAudioFile::ReadRawData(void* Buffer, int64_t ByteCount) {
  RequireState(TAudioFileState::fsReading, "ReadRawData");
  return FCodec ? FCodec->ReadRawData(Buffer, ByteCount) : 0;
}

int64_t TAudioFile::WriteRawData(const void* Buffer, int64_t ByteCount) {
  RequireState(TAudioFileState::fsWriting, "WriteRawData");
  return FCodec ? FCodec->WriteRawData(Buffer, ByteCount) : 0;
}

void TAudioFile::Reopen() {
  try {
    Close();
    OpenRead();
  } catch (...) {
  }
}

void TAudioFile::Close() {
  ReleaseStream();
}

void TAudioFile::CloseQuietly() noexcept {
  try {
    Close();
  } catch (...) {
  }
}

bool TAudioFile::SeekToFrame(TFrame Frame) {
  return FState == TAudioFileState::fsReading && FCodec && FCodec->SeekToFrame(Frame);
}

void TAudioFile::RequireReadableRate(double Rate, const char* Format) {
  if (Rate >= kMinimumFileRate && Rate <= kMaximumFileRate) return;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.10g", Rate);
  throw EAudioFileError(
      TAudioFileErrorCode::afUnsupportedFile,
      "Unsupported " + std::string(Format) + " file: its header declares a sample rate of " + rate +
          " Hz, outside the 1 Hz to 384 kHz that can be used. Repair the header or "
          "resample the file with sox.");
}

void TAudioFile::NoteFormSize(const char* Form, int64_t Declared, int64_t Actual) {
  if (Declared == Actual) return;
  NoteRepair("the " + std::string(Form) + " size field says " + std::to_string(Declared) +
             " bytes follow it, but " + std::to_string(Actual) +
             " do: the file's own length is used.");
}

void TAudioFile::NotePartialFrame(int64_t Bytes, int64_t FrameBytes) {
  if (FrameBytes <= 0 || Bytes % FrameBytes == 0) return;
  NoteRepair("the sample data (" + std::to_string(Bytes) + " bytes) ends in " +
             std::to_string(Bytes % FrameBytes) + " bytes that make no whole frame of " +
             std::to_string(FrameBytes) + ": they are left out.");
}

void TAudioFile::ReadSamples(float* Samples, TFrame Count) {
  RequireState(TAudioFileState::fsReading, "ReadSamples");
  if (Count <= 0) return;
  const int64_t got = FCodec ? FCodec->ReadSamples(Samples, Count) : 0;
  std::fill(Samples + got, Samples + Count, 0.0f);
}

void TAudioFile::ReadSamplesPerChannel(TArrayOfSingleArray&, TFrame) {
  throw std::logic_error(std::string(FileClass().Name) + " has no per-channel read");
}

void TAudioFile::WriteSamples(const float* Samples, TFrame Count) {
  RequireState(TAudioFileState::fsWriting, "WriteSamples");
  if (Count > 0 && FCodec) FCodec->WriteSamples(Samples, Count);
}

TStream& TAudioFile::StreamForReading() {
  if (!FStream) FStream = std::make_unique<TFileStream>(FFileName, TFileStream::TMode::fmRead);
  return *FStream;
}

TStream& TAudioFile::StreamForWriting() {
  if (!FStream)
    FStream = std::make_unique<TFileStream>(FFileName, TFileStream::TMode::fmCreate);
  else
    FStream->Seek(0);
  return *FStream;
}

void TAudioFile::ReleaseStream() {
  FCodec.reset();
  FState = TAudioFileState::fsClosed;
  std::unique_ptr<TStream> stream = std::move(FStream);
  if (auto* file = dynamic_cast<TFileStream*>(stream.get())) file->Finish();
}
