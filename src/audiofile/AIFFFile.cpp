#include "audiofile/AIFFFile.h"

#include <algorithm>
#include <cmath>

#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/ChunkReader.h"
#include "audiofile/PcmCodec.h"

namespace {
constexpr int64_t kHeaderSize = 54;

constexpr TChunkName kForm = ChunkName("FORM"), kAiff = ChunkName("AIFF"),
                     kComm = ChunkName("COMM"), kSsnd = ChunkName("SSND");
constexpr TChunkName kSkipped[] = {ChunkName("AESD"), ChunkName("minf"), ChunkName("regn"),
                                   ChunkName("umid"), ChunkName("elm1"), ChunkName("ovwf"),
                                   ChunkName("APPL"), ChunkName("COMT"), ChunkName("MIDI"),
                                   ChunkName("MARK"), ChunkName("INST")};

TPcmLayout Layout(int BytesPerSample, int Channels) {
  TPcmLayout layout;
  layout.Kind = TPcmKind::pkSigned;
  layout.BytesPerSample = BytesPerSample;
  layout.Channels = Channels;
  layout.BigEndian = true;
  layout.WriteFullScale = std::ldexp(1.0, 8 * BytesPerSample - 1) - 1;
  layout.ReadScale = 1.0 / layout.WriteFullScale;
  return layout;
}
} // namespace

const TAudioFileClass& TAIFFFile::ClassType() {
  static const TAudioFileClass type{"TAIFFFile", &TAudioFile::ClassType(),
                                    &CreateAudioFile<TAIFFFile>};
  return type;
}

TAIFFFile::~TAIFFFile() {
  CloseQuietly();
}

double TAIFFFile::SampleRate() const {
  return ExtendedToDouble(FRate);
}

void TAIFFFile::SetBitsPerSample(int32_t Value) {
  if (FState != TAudioFileState::fsClosed || Value < 0 || Value > INT16_MAX) return;
  FSampleSize = static_cast<int16_t>(Value);
  FBytesPerSample = (Value + 7) / 8;
}

void TAIFFFile::SetChannels(int32_t Value) {
  if (FState != TAudioFileState::fsClosed || Value == FChannels || Value < 0 || Value > INT16_MAX)
    return;
  FChannels = static_cast<int16_t>(Value);
}

void TAIFFFile::SetSampleRate(double Value) {
  if (FState != TAudioFileState::fsClosed || Value == SampleRate()) return;
  DoubleToExtended(std::isfinite(Value) ? std::nearbyint(Value) : 0.0, FRate);
}

void TAIFFFile::SetSampleFrames(TFrame Value) {
  if (FState != TAudioFileState::fsClosed) return;
  FSampleFrames = Value;
  // The header's 32-bit field; OpenWrite refuses a count beyond it.
  FFrames = static_cast<uint32_t>(std::clamp<TFrame>(Value, 0, UINT32_MAX));
}

void TAIFFFile::SetEncoding(TSampleEncoding Value) {
  if (FState != TAudioFileState::fsClosed) return;
  if (Value != TSampleEncoding::seLinear)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidEncoding,
                          "Invalid Encoding for AIFF Files!");
}

void TAIFFFile::ParseHeader(TStream& s) {
  ReadFormHeader(s, kForm, kAiff, TAudioFileErrorCode::afNoForm, TAudioFileErrorCode::afNoAiff,
                 FFormatValid);
  uint8_t formSize[4] = {};
  s.Seek(4);
  s.Read(formSize, 4);
  NoteFormSize("FORM", LoadBE32(formSize), s.Size() - 8);
  s.Seek(12);
  bool haveCommon = false, haveSound = false;
  const auto known = [](const TChunkName& Id) {
    return CompareChunkIdentifier(Id, kComm) || CompareChunkIdentifier(Id, kSsnd) ||
           MatchesAny(Id, kSkipped);
  };
  const auto skipped = [&](int64_t From, int64_t To) {
    NoteRepair(SkippedBytesRepair(From, To, s.Size()));
  };
  ForEachChunk(s, true, known, skipped, [&](const TChunkHeader& c) {
    if (CompareChunkIdentifier(c.Id, kComm)) {
      haveCommon = true;
      uint8_t common[18] = {};
      s.Read(common, std::min<size_t>(c.Size, sizeof common));
      FChannels = static_cast<int16_t>(LoadBE16(common));
      FFrames = LoadBE32(common + 2);
      FSampleSize = static_cast<int16_t>(LoadBE16(common + 6));
      std::copy_n(common + 8, 10, FRate);
      FBytesPerSample = FSampleSize > 0 ? (FSampleSize + 7) / 8 : 0;
    } else if (CompareChunkIdentifier(c.Id, kSsnd)) {
      haveSound = true;
      FSoundPosition = c.Body;
      FSoundEnd = c.Body + c.Size;
      uint8_t fields[8] = {};
      s.Read(fields, sizeof fields);
      FSoundOffset = LoadBE32(fields);
      FSoundBlockSize = LoadBE32(fields + 4);
      // A saturated size says nothing of where the chunk ends.
      if (c.Size == UINT32_MAX) {
        NoteRepair("the \"SSND\" chunk's size is left open (0xFFFFFFFF): the samples are taken "
                   "to run to the end of the file.");
        return false;
      }
    }
    return true;
  });
  if (!haveCommon) throw EAudioFileError(TAudioFileErrorCode::afNoFormat);
  if (!haveSound) throw EAudioFileError(TAudioFileErrorCode::afNoData);
}

void TAIFFFile::OpenRead() {
  if (FState != TAudioFileState::fsClosed) {
    FState = TAudioFileState::fsReading;
    return;
  }
  TStream& s = StreamForReading();
  FRepairs.clear();
  ParseHeader(s);
  if (FChannels < 1)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid AIFF format: the file declares " + std::to_string(FChannels) +
                              " channels.");
  if (FChannels > kMaximumFileChannels)
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported AIFF format: the file declares " +
                              std::to_string(FChannels) + " channels (at most " +
                              std::to_string(kMaximumFileChannels) + " are read).");
  // The saturated size of a 32-bit header (a writer that went past 4 GiB)
  // cannot say where the data ends.
  if (FSoundEnd - FSoundPosition == int64_t{UINT32_MAX} &&
      s.Size() - FSoundPosition > int64_t{UINT32_MAX})
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "The AIFF file holds more sample data than its 32-bit size field can "
                          "describe (over 4 GiB): split it or convert it to RF64 WAV.");
  if (FSampleSize < 1 || FSampleSize > 32)
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported AIFF format: " + std::to_string(FSampleSize) +
                              "-bit samples (1 to 32 bits are read).");
  RequireReadableRate(SampleRate(), "AIFF");
  const int64_t frameBytes = int64_t(FBytesPerSample) * FChannels;
  const int64_t first = FSoundPosition + 8 + FSoundOffset;
  // What the header promises: the frame count, as far as the sound chunk
  // holds it (a saturated chunk size says nothing of where it ends).
  const int64_t chunkBytes =
      FSoundEnd - FSoundPosition == int64_t{UINT32_MAX} ? INT64_MAX : FSoundEnd - first;
  const int64_t declared =
      std::max<int64_t>(0, std::min(int64_t(FFrames) * frameBytes, chunkBytes));
  if (int64_t(FFrames) * frameBytes > chunkBytes)
    NoteRepair("the \"COMM\" chunk declares " + std::to_string(FFrames) +
               " frames, but the \"SSND\" chunk holds only " +
               std::to_string(std::max<int64_t>(chunkBytes, 0) / frameBytes) +
               ": the frames of the \"SSND\" chunk are read.");
  int64_t present = std::min(declared, s.Size() - first);
  present = std::max<int64_t>(present, 0);
  if (present == declared) NotePartialFrame(present, frameBytes);
  present -= present % frameBytes;
  FDataSize = present;
  FSampleFrames = present / frameBytes;
  FDeclaredFrames = declared / frameBytes;
  FCodec = std::make_unique<TPcmCodec>(TDataRegion{&s, first, present},
                                       Layout(FBytesPerSample, FChannels));
  s.Seek(first);
  FState = TAudioFileState::fsReading;
}

void TAIFFFile::OpenWrite() {
  if (FState != TAudioFileState::fsClosed) Close();
  if (FChannels < 1)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write an AIFF file with 0 channels.");
  if (FSampleSize < 1 || FSampleSize > 32)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write " + std::to_string(FSampleSize) +
                              "-bit AIFF files (1 to 32 bits).");
  if (!(SampleRate() > 0))
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write an AIFF file with a sample rate of 0.");
  if (FSampleFrames < 0)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write a negative number of sample frames.");
  // Every frame holds at least one byte: a count past 2^32 cannot fit, and
  // refusing it first keeps the product from overflowing.
  const int64_t data =
      FSampleFrames > UINT32_MAX ? INT64_MAX : int64_t(FChannels) * FSampleFrames * FBytesPerSample;
  if (data > UINT32_MAX - 46)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Too many sample frames for one AIFF file (at most 4 GiB of data).");
  uint8_t h[kHeaderSize] = {};
  std::copy_n("FORM", 4, h);
  StoreBE32(h + 4, static_cast<uint32_t>(46 + data));
  std::copy_n("AIFFCOMM", 8, h + 8);
  StoreBE32(h + 16, 18);
  StoreBE16(h + 20, static_cast<uint16_t>(FChannels));
  StoreBE32(h + 22, FFrames);
  StoreBE16(h + 26, static_cast<uint16_t>(FSampleSize));
  std::copy_n(FRate, 10, h + 28);
  std::copy_n("SSND", 4, h + 38);
  StoreBE32(h + 42, static_cast<uint32_t>(8 + data));
  TStream& s = StreamForWriting();
  s.Write(h, sizeof h);
  FCodec = std::make_unique<TPcmCodec>(TDataRegion{&s, kHeaderSize, 0},
                                       Layout(FBytesPerSample, FChannels));
  FState = TAudioFileState::fsWriting;
}

// The sizes and the frame count follow what was really written, with the
// pad byte an odd "SSND" chunk needs.
void TAIFFFile::FinishWriting() {
  TStream& s = *FStream;
  const int64_t written = FCodec->Position();
  s.Seek(kHeaderSize + written);
  if (written % 2) s.Write("", 1);
  uint8_t field[4];
  StoreBE32(field, SizeField32(46 + written + written % 2));
  s.Seek(4);
  s.Write(field, 4);
  StoreBE32(field, SizeField32(written / (int64_t(FChannels) * FBytesPerSample)));
  s.Seek(22);
  s.Write(field, 4);
  StoreBE32(field, SizeField32(8 + written));
  s.Seek(42);
  s.Write(field, 4);
}

void TAIFFFile::Close() {
  if (FState == TAudioFileState::fsWriting && FStream && FCodec) {
    try {
      FinishWriting();
    } catch (...) {
      ReleaseStream();
      throw;
    }
  }
  ReleaseStream();
}
