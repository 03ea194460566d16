#include "audiofile/AUFile.h"

#include <algorithm>
#include <cmath>

#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/PcmCodec.h"

namespace {
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kMuLaw = 1, kLinear8 = 2, kLinear16 = 3, kLinear24 = 4, kLinear32 = 5,
                   kFloat32 = 6, kFloat64 = 7, kAdpcm = 23, kALaw = 27;
} // namespace

const TAudioFileClass& TAUFile::ClassType() {
  static const TAudioFileClass type{"TAUFile", &TAudioFile::ClassType(), &CreateAudioFile<TAUFile>};
  return type;
}

TAUFile::TAUFile() {
  FBytesPerSample = 4;
}

TAUFile::~TAUFile() {
  CloseQuietly();
}

int32_t TAUFile::BitsPerSample() const {
  switch (FCode) {
  case kMuLaw:
  case kLinear8:
  case kAdpcm:
  case kALaw:
    return 8;
  case kLinear16:
    return 16;
  case kLinear24:
    return 24;
  case kLinear32:
  case kFloat32:
    return 32;
  case kFloat64:
    return 64;
  default:
    throw EAudioFileError(TAudioFileErrorCode::afUnsupported, "Unsupported");
  }
}

TFrame TAUFile::SampleFrames() const {
  const bool known = FCode == kAdpcm || FCode == kALaw || HasCodec();
  if (!known || FChannels == 0) return 0;
  return TFrame{FSize / (uint32_t(BitsPerSample()) / 8 * FChannels)};
}

TSampleEncoding TAUFile::Encoding() const {
  switch (FCode) {
  case kMuLaw:
    return TSampleEncoding::seMuLaw;
  case kLinear8:
  case kLinear16:
  case kLinear24:
  case kLinear32:
    return TSampleEncoding::seLinear;
  case kFloat32:
  case kFloat64:
    return TSampleEncoding::seFloat;
  case kAdpcm:
    return TSampleEncoding::seADPCM;
  case kALaw:
    return TSampleEncoding::seALaw;
  default:
    return TSampleEncoding::seOther;
  }
}

std::string TAUFile::FormatProblem() const {
  if (FFormatValid) return {};
  const char* name = FCode == kAdpcm ? "G.721 ADPCM" : FCode == kALaw ? "A-law" : nullptr;
  if (!name) return TAudioFile::FormatProblem();
  return "its encoding is " + std::string(name) + " (AU code " + std::to_string(FCode) +
         "), whose samples are not read: convert it to linear PCM with sox.";
}

void TAUFile::SetBitsPerSample(int32_t Value) {
  if (FState != TAudioFileState::fsClosed || Value < 0) return;
  switch (Value) {
  case 8:
    FCode = kLinear8;
    break;
  case 16:
    FCode = kLinear16;
    break;
  case 24:
    FCode = kLinear24;
    break;
  case 32:
    if (FCode != kFloat32) FCode = kLinear32;
    break;
  case 64:
    FCode = kFloat64;
    break;
  default:
    break;
  }
  FBytesPerSample = Value / 8;
}

void TAUFile::SetChannels(int32_t Value) {
  if (FState == TAudioFileState::fsClosed && Value >= 0) FChannels = static_cast<uint32_t>(Value);
}

void TAUFile::SetSampleRate(double Value) {
  if (FState != TAudioFileState::fsClosed) return;
  FSampleRate = std::isfinite(Value)
                    ? static_cast<uint32_t>(std::nearbyint(std::clamp(Value, 0.0, 4294967295.0)))
                    : 0;
}

void TAUFile::SetSampleFrames(TFrame Value) {
  if (FState != TAudioFileState::fsClosed || Value < 0) return;
  // The header's 32-bit size saturates; more frames than it holds can only
  // make it larger, and limiting them first keeps the product in 64 bits.
  const uint64_t frames = std::min<uint64_t>(static_cast<uint64_t>(Value), UINT32_MAX);
  const uint64_t size = frames * FChannels * uint32_t(std::max(FBytesPerSample, 0));
  FSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

void TAUFile::SetEncoding(TSampleEncoding Value) {
  switch (Value) {
  case TSampleEncoding::seLinear:
    if (FBytesPerSample >= 1 && FBytesPerSample <= 4)
      FCode = kLinear8 + uint32_t(FBytesPerSample) - 1;
    break;
  case TSampleEncoding::seFloat:
    FCode = FBytesPerSample == 8 ? kFloat64 : kFloat32;
    break;
  case TSampleEncoding::seADPCM:
  case TSampleEncoding::seMSADPCM:
  case TSampleEncoding::seIMAADPCM:
    FCode = kAdpcm;
    break;
  case TSampleEncoding::seMuLaw:
    FCode = kMuLaw;
    break;
  case TSampleEncoding::seALaw:
    FCode = kALaw;
    break;
  default:
    throw EAudioFileError(TAudioFileErrorCode::afInvalidEncoding, "Invalid Encoding for *.au!");
  }
}

void TAUFile::InstallCodec(TStream& Stream, int64_t Start, int64_t Size) {
  if (!HasCodec()) return;
  const int bits = BitsPerSample();
  TPcmLayout layout;
  layout.Kind = FCode == kMuLaw     ? TPcmKind::pkMuLaw
                : FCode >= kFloat32 ? TPcmKind::pkFloat
                                    : TPcmKind::pkSigned;
  layout.BytesPerSample = bits / 8;
  layout.Channels = static_cast<int>(FChannels);
  layout.BigEndian = true;
  // Reading divides by 2^(bits-1), writing multiplies by 2^(bits-1) - 1.
  layout.ReadScale = std::ldexp(1.0, 1 - bits);
  layout.WriteFullScale = std::ldexp(1.0, bits - 1) - 1;
  FCodec = std::make_unique<TPcmCodec>(TDataRegion{&Stream, Start, Size}, layout);
}

void TAUFile::OpenRead() {
  if (FState != TAudioFileState::fsClosed) {
    FState = TAudioFileState::fsReading;
    return;
  }
  TStream& s = StreamForReading();
  FRepairs.clear();
  s.Seek(0);
  uint8_t h[kHeaderSize] = {};
  const size_t got = s.Read(h, sizeof h);
  if (got < 4 || !std::equal(h, h + 4, ".snd"))
    throw EAudioFileError(TAudioFileErrorCode::afNotSound);
  if (got < kHeaderSize)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Truncated AU file: the header needs 24 bytes, the file has " +
                              std::to_string(got) + ".");
  FOffset = LoadBE32(h + 4);
  FSize = LoadBE32(h + 8);
  FCode = LoadBE32(h + 12);
  FSampleRate = LoadBE32(h + 16);
  FChannels = LoadBE32(h + 20);
  FFormatValid = true;
  FDeclaredFrames = -1;
  if (FCode < kMuLaw || (FCode > kFloat64 && FCode != kAdpcm && FCode != kALaw))
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported AU encoding: the header gives code " +
                              std::to_string(FCode) +
                              "; codes 1 to 7 are read (mu-law, 8- to 32-bit linear PCM, 32- and "
                              "64-bit float). Convert the file with sox.");
  const int bits = BitsPerSample();
  FBytesPerSample = bits / 8;
  FFormatValid = HasCodec();
  if (FOffset < kHeaderSize)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid AU file: the data offset " + std::to_string(FOffset) +
                              " lies inside the 24-byte header.");
  if (FChannels < 1)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid AU file: the header declares " + std::to_string(FChannels) +
                              " channels.");
  if (FChannels > uint32_t{kMaximumFileChannels})
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported AU file: the header declares " + std::to_string(FChannels) +
                              " channels (at most " + std::to_string(kMaximumFileChannels) +
                              " are read).");
  if (FSize == UINT32_MAX && s.Size() - int64_t{FOffset} > int64_t{UINT32_MAX})
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "The AU file holds more sample data than its 32-bit size field can "
                          "describe (over 4 GiB): split it or convert it to RF64 WAV.");
  // The size may be 0xFFFFFFFF ("unknown", from a pipe) or more than the
  // file holds: the data ends where the file does.
  RequireReadableRate(FSampleRate, "AU");
  const int64_t frameBytes = int64_t(FBytesPerSample) * FChannels;
  FDeclaredFrames = FSize == UINT32_MAX ? -1 : int64_t{FSize} / frameBytes;
  if (FSize == UINT32_MAX)
    NoteRepair("the data size is left open (0xFFFFFFFF, as a writer to a pipe leaves it): the "
               "samples are taken to run to the end of the file.");
  int64_t present = std::max<int64_t>(0, std::min<int64_t>(FSize, s.Size() - FOffset));
  if (FSize == UINT32_MAX || present == FSize) NotePartialFrame(present, frameBytes);
  present -= present % frameBytes;
  FSize = static_cast<uint32_t>(present); // not above the size read from the header
  FDataSize = present;
  InstallCodec(s, FOffset, present);
  s.Seek(FOffset);
  FState = TAudioFileState::fsReading;
}

void TAUFile::OpenWrite() {
  if (FState != TAudioFileState::fsClosed) Close();
  if (FChannels < 1)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write an AU file with 0 channels.");
  const int bits = BitsPerSample();
  FBytesPerSample = bits / 8;
  FOffset = kHeaderSize;
  uint8_t h[kHeaderSize];
  std::copy_n(".snd", 4, h);
  StoreBE32(h + 4, FOffset);
  StoreBE32(h + 8, FSize);
  StoreBE32(h + 12, FCode);
  StoreBE32(h + 16, FSampleRate);
  StoreBE32(h + 20, FChannels);
  TStream& s = StreamForWriting();
  s.Write(h, sizeof h);
  InstallCodec(s, FOffset, 0);
  FState = TAudioFileState::fsWriting;
}

void TAUFile::Close() {
  if (FState == TAudioFileState::fsWriting && FStream && FCodec) {
    // The size field follows what was really written.
    try {
      uint8_t size[4];
      StoreBE32(size, SizeField32(FCodec->Position()));
      FStream->Seek(8);
      FStream->Write(size, 4);
    } catch (...) {
      ReleaseStream();
      throw;
    }
  }
  ReleaseStream();
}

void TAUFile::ReadSamples(float* Samples, TFrame Count) {
  if ((FCode == kALaw && Count >= 1) || (FCode != kALaw && !HasCodec()))
    throw EAudioFileError(TAudioFileErrorCode::afUnsupported);
  TAudioFile::ReadSamples(Samples, Count);
}

void TAUFile::ReadSamplesPerChannel(TArrayOfSingleArray&, TFrame) {
  throw EAudioFileError(TAudioFileErrorCode::afUnsupported);
}

void TAUFile::WriteSamples(const float* Samples, TFrame Count) {
  if (FCode < kLinear8 || FCode > kFloat64)
    throw EAudioFileError(TAudioFileErrorCode::afUnsupported);
  TAudioFile::WriteSamples(Samples, Count);
}
