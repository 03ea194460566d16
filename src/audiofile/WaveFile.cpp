#include "audiofile/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audiofile/AdpcmCodec.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/ChunkReader.h"
#include "audiofile/MpegDecoder.h"
#include "audiofile/PcmCodec.h"

namespace {
// Offsets in the format block.
constexpr size_t kTag = 0, kChannels = 2, kRate = 4, kBytesPerSecond = 8, kBlockAlign = 12,
                 kBits = 14, kExtensionSize = 16, kValidBits = 18, kSamplesPerBlock = 18,
                 kChannelMask = 20, kSubFormat = 24, kCoefficientCount = 20, kCoefficients = 22;

constexpr int kPcm = 1, kMsAdpcm = 2, kFloat = 3, kImaAdpcm = 0x11, kMpeg = 0x50, kMpeg3 = 0x55;
constexpr uint16_t kExtensible = 0xFFFE;

// The rest of the KSDATAFORMAT_SUBTYPE GUIDs after their first 16-bit word.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr TChunkName kRiff = ChunkName("RIFF"), kRf64 = ChunkName("RF64"),
                     kBw64 = ChunkName("BW64"), kDs64 = ChunkName("ds64"),
                     kWave = ChunkName("WAVE"), kFmt = ChunkName("fmt "), kFact = ChunkName("fact"),
                     kData = ChunkName("data"), kCart = ChunkName("cart"),
                     kBext = ChunkName("bext"), kList = ChunkName("LIST");
constexpr TChunkName kSkipped[] = {ChunkName("mext"), ChunkName("levl"), ChunkName("aux "),
                                   ChunkName("slnt"), ChunkName("cue "), ChunkName("plst"),
                                   ChunkName("labl"), ChunkName("LIST"), ChunkName("SyLp"),
                                   ChunkName("Smpl"), ChunkName("DISP"), ChunkName("pad ")};

double FullScale(int BytesPerSample) {
  return std::ldexp(1.0, 8 * BytesPerSample - 1) - 1;
}

std::string Hex4(unsigned Value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", Value & 0xFFFF);
  return text;
}

// First speaker positions (front left, right, centre, LFE, ...) for a
// channel count; 0 ("no assignment") beyond the 18 defined positions.
uint32_t DefaultChannelMask(int Channels) {
  return Channels > 18 ? 0 : static_cast<uint32_t>((uint64_t{1} << Channels) - 1);
}
} // namespace

const TAudioFileClass& TWaveFile::ClassType() {
  static const TAudioFileClass type{"TWaveFile", &TAudioFile::ClassType(),
                                    &CreateAudioFile<TWaveFile>};
  return type;
}

TWaveFile::TWaveFile() {
  SetField16(kChannels, 1);
  SetField32(kRate, 44100);
  SetField16(kBits, 16);
  UpdateDerived();
}

TWaveFile::~TWaveFile() {
  CloseQuietly();
}

uint16_t TWaveFile::Field16(size_t Offset) const {
  return LoadLE16(FFormat.data() + Offset);
}
uint32_t TWaveFile::Field32(size_t Offset) const {
  return LoadLE32(FFormat.data() + Offset);
}
void TWaveFile::SetField16(size_t Offset, uint32_t Value) {
  StoreLE16(FFormat.data() + Offset, Value);
}
void TWaveFile::SetField32(size_t Offset, uint32_t Value) {
  StoreLE32(FFormat.data() + Offset, Value);
}

uint16_t TWaveFile::FormatTag() const {
  return Field16(kTag);
}
uint16_t TWaveFile::BlockAlign() const {
  return Field16(kBlockAlign);
}
int32_t TWaveFile::BitsPerSample() const {
  return Field16(kBits);
}
int32_t TWaveFile::Channels() const {
  return Field16(kChannels);
}
double TWaveFile::SampleRate() const {
  return Field32(kRate);
}

int TWaveFile::EncodingCode() const {
  const int low = FormatTag() & 0xFF;
  return low == 0xFE ? FFormat[kSubFormat] : low;
}

void TWaveFile::UpdateDerived() {
  FBytesPerSample = (BitsPerSample() + 7) / 8;
  SetField16(kBlockAlign, static_cast<uint32_t>(Channels() * FBytesPerSample));
  SetField32(kBytesPerSecond, BlockAlign() * Field32(kRate));
}

void TWaveFile::SetBitsPerSample(int32_t Value) {
  if (FState != TAudioFileState::fsClosed || Value < 0 || Value > 0xFFFF) return;
  SetField16(kBits, static_cast<uint32_t>(Value));
  UpdateDerived();
}

void TWaveFile::SetChannels(int32_t Value) {
  if (FState != TAudioFileState::fsClosed || Value == Channels() || Value < 0 || Value > 0xFFFF)
    return;
  const int code = EncodingCode();
  SetField16(kChannels, static_cast<uint32_t>(Value));
  if (FormatTag() != 0) SetCode(code); // the form follows the channel count
  UpdateDerived();
}

void TWaveFile::SetSampleRate(double Value) {
  if (FState != TAudioFileState::fsClosed) return;
  FRequestedRate = Value;
  const double rounded =
      std::isfinite(Value) ? std::nearbyint(std::clamp(Value, 0.0, 4294967295.0)) : 0;
  if (rounded == SampleRate()) return;
  SetField32(kRate, static_cast<uint32_t>(rounded));
  SetField32(kBytesPerSecond, BlockAlign() * Field32(kRate));
}

void TWaveFile::SetSampleFrames(TFrame Value) {
  if (FState == TAudioFileState::fsClosed) FSampleFrames = Value;
}

TSampleEncoding TWaveFile::Encoding() const {
  switch (EncodingCode()) {
  case kPcm:
    return TSampleEncoding::seLinear;
  case kFloat:
    return TSampleEncoding::seFloat;
  case kMsAdpcm:
    return TSampleEncoding::seMSADPCM;
  case kImaAdpcm:
    return TSampleEncoding::seIMAADPCM;
  case kMpeg:
  case kMpeg3:
    return TSampleEncoding::seMP3;
  default:
    return TSampleEncoding::seOther;
  }
}

void TWaveFile::SetCode(int Code) {
  if (Channels() >= 3) {
    // The standard extensible form: the code lives in the sub-format GUID.
    SetField16(kTag, kExtensible);
    SetField16(kSubFormat, static_cast<uint32_t>(Code));
    std::copy(std::begin(kSubFormatTail), std::end(kSubFormatTail),
              FFormat.begin() + kSubFormat + 2);
  } else {
    SetField16(kTag, static_cast<uint32_t>(Code));
  }
}

void TWaveFile::SetEncoding(TSampleEncoding Value) {
  if (FState != TAudioFileState::fsClosed) return;
  const bool multi = Channels() >= 3;
  int code;
  switch (Value) {
  case TSampleEncoding::seLinear:
    code = kPcm;
    break;
  case TSampleEncoding::seFloat:
    code = kFloat;
    break;
  case TSampleEncoding::seMP3:
    code = kMpeg3;
    break;
  case TSampleEncoding::seADPCM:
    if (!multi)
      throw EAudioFileError(TAudioFileErrorCode::afInvalidEncoding,
                            "Invalid Encoding for WAV-Files!");
    code = kMsAdpcm;
    break;
  case TSampleEncoding::seMSADPCM:
    code = kMsAdpcm;
    break;
  case TSampleEncoding::seIMAADPCM:
    code = kImaAdpcm;
    break;
  default:
    throw EAudioFileError(TAudioFileErrorCode::afInvalidEncoding,
                          "Invalid Encoding for WAV-Files!");
  }
  SetCode(code);
}

// Letter-case-blind ids; a "data" chunk that runs past the end is taken as
// a truncated recording and ends the loop. In RF64 (and its BW64 twin) the
// 32-bit sizes of 0xFFFFFFFF stand for the 64-bit ones of the "ds64" chunk;
// chunks after a "data" chunk of such a size are not read.
void TWaveFile::ParseHeader(TStream& s) {
  SetField16(kTag, 0);
  FDataChunks.clear();
  FDeclaredSizeKnown = false;
  FFactSampleCount = -1;
  FTags.clear();
  FFormatProblem.clear();
  uint8_t form[8] = {};
  s.Seek(0);
  s.Read(form, 8);
  const TChunkName formId{form[0], form[1], form[2], form[3]};
  const bool wide = CompareChunkIdentifier(formId, kRf64) || CompareChunkIdentifier(formId, kBw64);
  ReadFormHeader(s, wide ? formId : kRiff, kWave, TAudioFileErrorCode::afNoRiff,
                 TAudioFileErrorCode::afNoWave, FFormatValid);
  // RF64's size lives in "ds64"; its 32-bit field is a placeholder.
  if (!wide) NoteFormSize("RIFF", LoadLE32(form + 4), s.Size() - 8);
  bool haveFormat = false;
  int64_t wideDataSize = -1;
  static constexpr TChunkName kRead[] = {kFmt, kFact, kData, kCart, kBext, kDs64};
  const auto known = [](const TChunkName& Id) {
    return MatchesAny(Id, kRead) || MatchesAny(Id, kSkipped);
  };
  const auto skipped = [&](int64_t From, int64_t To) {
    NoteRepair(SkippedBytesRepair(From, To, s.Size()));
  };
  ForEachChunk(s, false, known, skipped, [&](const TChunkHeader& c) {
    const TChunkName& id = c.Id;
    if (CompareChunkIdentifier(id, kFmt)) {
      haveFormat = true;
      FFormat.fill(0);
      FFormatSize = s.Read(FFormat.data(), std::min<size_t>(c.Size, kMaxFormatSize));
      const int code = EncodingCode();
      if (code == kPcm || code == kFloat)
        FBytesPerSample = Channels() ? BlockAlign() / Channels() : 0;
    } else if (CompareChunkIdentifier(id, kDs64)) {
      uint8_t sizes[16] = {};
      if (wide && s.Read(sizes, sizeof sizes) == sizeof sizes) {
        const uint64_t data = uint64_t{LoadLE32(sizes + 8)} | uint64_t{LoadLE32(sizes + 12)} << 32;
        wideDataSize = static_cast<int64_t>(std::min<uint64_t>(data, INT64_MAX));
      }
    } else if (CompareChunkIdentifier(id, kFact)) {
      uint8_t count[4] = {};
      if (s.Read(count, std::min<size_t>(c.Size, 4)) == 4) FFactSampleCount = LoadLE32(count);
    } else if (CompareChunkIdentifier(id, kCart)) {
      ReadTag<TCartChunkTag>(s, c);
    } else if (CompareChunkIdentifier(id, kBext)) {
      ReadTag<TBextChunkTag>(s, c);
    } else if (CompareChunkIdentifier(id, kList)) {
      ReadInfo(s, c);
    } else if (CompareChunkIdentifier(id, kData)) {
      const bool sizeInDs64 = wide && c.Size == UINT32_MAX && wideDataSize >= 0;
      if (FDataChunks.empty()) {
        FDeclaredDataSize = sizeInDs64 ? wideDataSize : c.Size;
        // A 32-bit size saturated or left open (a writer to a pipe) says
        // nothing of how much data there should be.
        FDeclaredSizeKnown = sizeInDs64 || c.Size != UINT32_MAX;
        // The saturated size of a 32-bit header (a writer that went past
        // 4 GiB) cannot say where the data ends.
        if (!wide && c.Size == UINT32_MAX && s.Size() - c.Body > int64_t{UINT32_MAX})
          throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                                "The WAV file holds more sample data than its 32-bit size field "
                                "can describe (over 4 GiB): write it as RF64 (sox and ffmpeg "
                                "do) or split it.");
        if (!wide && c.Size == UINT32_MAX)
          NoteRepair("the \"data\" chunk's size is left open (0xFFFFFFFF, as a writer to a pipe "
                     "leaves it): the samples are taken to run to the end of the file.");
      }
      FDataChunks.push_back(c.Body);
      return !sizeInDs64 && c.Body + c.Size <= s.Size();
    }
    return true;
  });
  if (!haveFormat) throw EAudioFileError(TAudioFileErrorCode::afNoFormat);
  if (FDataChunks.empty()) throw EAudioFileError(TAudioFileErrorCode::afNoData);
}

std::string TWaveFile::FormatProblem() const {
  return FFormatValid ? std::string() : FFormatProblem;
}

template <typename TTag>
void TWaveFile::ReadTag(TStream& s, const TChunkHeader& Chunk) {
  auto tag = std::make_unique<TTag>(static_cast<int32_t>(std::min<int64_t>(Chunk.Body, INT32_MAX)));
  s.Read(tag->Data().data(), std::min<size_t>(Chunk.Size, TTag::Capacity));
  FTags.push_back(std::move(tag));
}

void TWaveFile::ReadInfo(TStream& s, const TChunkHeader& Chunk) {
  // A size beyond what any text needs is not believed.
  constexpr int64_t kMaxInfoBytes = 1 << 20;
  std::vector<uint8_t> body(
      static_cast<size_t>(std::min<int64_t>({Chunk.Size, s.Remaining(), kMaxInfoBytes})));
  body.resize(s.Read(body.data(), body.size()));
  std::vector<TInfoField> fields = ParseInfoList(body);
  if (!fields.empty()) FTags.push_back(std::make_unique<TInfoListTag>(std::move(fields)));
}

int64_t TWaveFile::WriteInfo(TStream& s) const {
  if (FInfo.empty()) return 0;
  const std::vector<uint8_t> chunk = InfoListChunk(FInfo);
  s.Write(chunk.data(), chunk.size());
  return static_cast<int64_t>(chunk.size());
}

TDataRegion TWaveFile::DataRegion(TStream& s) const {
  const int64_t start = FDataChunks.front();
  const int64_t present = std::max<int64_t>(0, std::min(FDeclaredDataSize, s.Size() - start));
  return {&s, start, present};
}

void TWaveFile::OpenRead() {
  if (FState != TAudioFileState::fsClosed) {
    FState = TAudioFileState::fsReading;
    return;
  }
  FRepairs.clear();
  ParseHeader(StreamForReading());
  FRequestedRate = SampleRate();
  FSampleFrames = 0;
  FDeclaredFrames = -1;
  FDataSize = 0;
  if (FormatTag() == kExtensible && FFormatSize < kSubFormat + 2)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid WAV format: the format tag is 0xFFFE (extensible), but the "
                          "format chunk holds only " +
                              std::to_string(FFormatSize) +
                              " bytes, too few for the sub-format that names the encoding (40 are "
                              "needed). Repair the file or convert it with ffmpeg.");
  const int code = EncodingCode();
  if (Channels() == 0 && code != 0)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid WAV format: the file declares 0 channels.");
  if (Channels() > kMaximumFileChannels)
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported WAV format: the file declares " +
                              std::to_string(Channels()) + " channels (at most " +
                              std::to_string(kMaximumFileChannels) + " are read).");
  if ((code == kFloat || code == kMsAdpcm || code == kImaAdpcm) && FFactSampleCount < 0)
    NoteRepair(std::string("the file holds ") + (code == kFloat ? "float" : "ADPCM") +
               " samples but no \"fact\" chunk, which such a file should have: the frame count "
               "is taken from the \"data\" chunk's size.");
  switch (code) {
  case 0:
    FFormatValid = false;
    FFormatProblem = "its format tag is 0 (no format): the file is damaged or was never "
                     "completed.";
    return;
  case kPcm:
  case kFloat:
    OpenLinear();
    break;
  case kMsAdpcm:
  case kImaAdpcm:
    OpenAdpcm();
    break;
  case kMpeg:
  case kMpeg3:
    OpenMpeg();
    break;
  default:
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          "Unsupported WAV encoding (format tag " + Hex4(FormatTag()) +
                              "): convert the file to PCM or float.");
  }
  RequireReadableRate(SampleRate(), "WAV");
  FState = TAudioFileState::fsReading;
}

void TWaveFile::OpenLinear() {
  const int code = EncodingCode();
  const int bps = FBytesPerSample;
  if (code == kPcm ? bps < 1 || bps > 4 : bps != 4 && bps != 8)
    throw EAudioFileError(
        TAudioFileErrorCode::afUnsupportedFile,
        "Unsupported WAV format: " + std::to_string(bps) + " bytes per " +
            (code == kPcm ? "PCM sample (1 to 4 are read)." : "float sample (4 or 8 are read)."));
  TDataRegion region = DataRegion(*FStream);
  const int64_t frameBytes = int64_t(bps) * Channels();
  // A file cut short ends mid-frame by chance: its shortfall says so.
  if (!FDeclaredSizeKnown || region.Size >= FDeclaredDataSize)
    NotePartialFrame(region.Size, frameBytes);
  region.Size -= region.Size % frameBytes;
  FDataSize = region.Size;
  FSampleFrames = region.Size / frameBytes;
  FDeclaredFrames = FDeclaredSizeKnown ? FDeclaredDataSize / frameBytes : -1;
  TPcmLayout layout;
  layout.Kind = code == kFloat ? TPcmKind::pkFloat
                : bps == 1     ? TPcmKind::pkUnsigned8
                               : TPcmKind::pkSigned;
  layout.BytesPerSample = bps;
  layout.Channels = Channels();
  layout.ReadScale = 1.0 / FullScale(bps);
  layout.WriteFullScale = FullScale(bps);
  FCodec = std::make_unique<TPcmCodec>(region, layout);
  FStream->Seek(region.Start);
}

void TWaveFile::OpenAdpcm() {
  const bool ms = EncodingCode() == kMsAdpcm;
  const char* name = ms ? "MS ADPCM" : "IMA ADPCM";
  const int ch = Channels(), align = BlockAlign();
  if (BitsPerSample() != 4)
    throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                          std::string(name) + " with " + std::to_string(BitsPerSample()) +
                              " bits per sample is not supported (4 bits are read).");
  const int capacity =
      ms ? TMsAdpcmCodec::FramesInBlock(align, ch) : TImaAdpcmCodec::FramesInBlock(align, ch);
  if (capacity < 2)
    throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                          "Invalid " + std::string(name) + " format: blocks of " +
                              std::to_string(align) + " bytes cannot hold " + std::to_string(ch) +
                              " channels.");
  TAdpcmLayout layout;
  layout.Channels = ch;
  layout.BlockAlign = align;
  const int declared = FFormatSize >= kSamplesPerBlock + 2 ? Field16(kSamplesPerBlock) : 0;
  layout.SamplesPerBlock = declared > 0 ? std::min(declared, capacity) : capacity;

  const TDataRegion region = DataRegion(*FStream);
  // The frames Bytes of blocks hold, the last one possibly partial.
  const auto framesIn = [&](int64_t Bytes) {
    const int64_t rest = Bytes % align;
    const int restFrames =
        static_cast<int>(ms ? TMsAdpcmCodec::FramesInBlock(static_cast<int>(rest), ch)
                            : TImaAdpcmCodec::FramesInBlock(static_cast<int>(rest), ch));
    int64_t frames =
        Bytes / align * layout.SamplesPerBlock + std::min(restFrames, layout.SamplesPerBlock);
    return FFactSampleCount >= 0 ? std::min(frames, FFactSampleCount) : frames;
  };
  const int64_t frames = framesIn(region.Size);
  FDeclaredFrames = FDeclaredSizeKnown ? framesIn(FDeclaredDataSize) : -1;
  layout.TotalFrames = frames;
  FSampleFrames = frames;
  FBytesPerSample = 2; // what the decoder delivers
  FDataSize = frames * ch * 2;

  if (ms) {
    const size_t count = FFormatSize >= kCoefficients ? Field16(kCoefficientCount) : 0;
    if (count == 0 || kCoefficients + 4 * count > FFormatSize)
      throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                            "Invalid MS ADPCM format: the coefficient table is missing or "
                            "longer than the format chunk.");
    std::vector<TMsAdpcmCodec::TCoefficient> pairs(count);
    for (size_t i = 0; i < count; ++i)
      pairs[i] = {static_cast<int16_t>(Field16(kCoefficients + 4 * i)),
                  static_cast<int16_t>(Field16(kCoefficients + 4 * i + 2))};
    FCodec = std::make_unique<TMsAdpcmCodec>(region, layout, std::move(pairs));
  } else {
    FCodec = std::make_unique<TImaAdpcmCodec>(region, layout);
  }
}

// The whole file is decoded to PCM first; the reader then parses the decoded
// image as a PCM WAV and reports seMP3. Any failure leaves FormatValid false
// and the file open for reading without data.
namespace {
constexpr int64_t kMaxImageSamples = (INT32_MAX - 64) / 2;
constexpr const char* kUndecodable =
    "its MPEG audio cannot be decoded: the stream is damaged or not MPEG audio.";
} // namespace

void TWaveFile::OpenMpeg() {
  TStream& file = *FStream;
  uint8_t header[12] = {};
  file.Seek(0);
  const bool exactIds = file.Read(header, 12) == 12 && std::equal(header, header + 4, "RIFF") &&
                        std::equal(header + 8, header + 12, "WAVE");
  const TDataRegion region = DataRegion(file);
  if (FHeaderOnly) {
    file.Seek(region.Start);
    return ScanMpeg(exactIds ? region.Size : 0);
  }
  std::vector<uint8_t> compressed;
  TDecodedPcm pcm;
  if (exactIds && region.Size > 0) {
    compressed.resize(static_cast<size_t>(region.Size));
    file.Seek(region.Start);
    compressed.resize(file.Read(compressed.data(), compressed.size()));
  }
  if (compressed.empty() ||
      !DecodeMpeg(compressed.data(), compressed.size(), kMaxImageSamples, pcm)) {
    FFormatValid = false;
    FFormatProblem = kUndecodable;
    return;
  }
  compressed = {};
  const uint32_t bytes = static_cast<uint32_t>(pcm.Samples.size() * 2);
  const uint32_t align = static_cast<uint32_t>(pcm.Channels * 2);
  std::vector<uint8_t> image(44 + size_t{bytes});
  uint8_t* p = image.data();
  std::copy_n("RIFF", 4, p);
  StoreLE32(p + 4, 36 + bytes);
  std::copy_n("WAVEfmt ", 8, p + 8);
  StoreLE32(p + 16, 16);
  StoreLE16(p + 20, kPcm);
  StoreLE16(p + 22, static_cast<uint32_t>(pcm.Channels));
  StoreLE32(p + 24, static_cast<uint32_t>(pcm.SampleRate));
  StoreLE32(p + 28, static_cast<uint32_t>(pcm.SampleRate) * align);
  StoreLE16(p + 32, align);
  StoreLE16(p + 34, 16);
  std::copy_n("data", 4, p + 36);
  StoreLE32(p + 40, bytes);
  for (size_t i = 0; i < pcm.Samples.size(); ++i)
    StoreLE16(p + 44 + 2 * i, static_cast<uint16_t>(pcm.Samples[i]));
  pcm = {};

  FFileStream = std::move(FStream);
  FStream = std::make_unique<TMemoryStream>(std::move(image));
  ParseHeader(*FStream);
  OpenLinear();
  FDeclaredFrames = -1; // the header counts compressed bytes, not frames
  SetField16(kTag, kMpeg3);
}

// Decodes the Size bytes of MPEG data at the stream's position in pieces,
// keeping only the format and the count: what OpenReadHeader needs of a file
// that OpenRead decodes whole into memory.
void TWaveFile::ScanMpeg(int64_t Size) {
  TStream& file = *FStream;
  int64_t left = Size, samples = 0;
  const auto input = [&](uint8_t* Buffer, size_t Count) {
    const size_t got = file.Read(Buffer, static_cast<size_t>(std::min<int64_t>(left, Count)));
    left -= static_cast<int64_t>(got);
    return got;
  };
  const auto count = [&](const int16_t*, size_t Count) {
    samples += static_cast<int64_t>(Count);
    return samples <= kMaxImageSamples;
  };
  TDecodedPcm format;
  if (Size <= 0 || !DecodeMpegStream(input, count, format)) {
    FFormatValid = false;
    FFormatProblem = kUndecodable;
    return;
  }
  SetField16(kTag, kMpeg3);
  SetField16(kChannels, static_cast<uint32_t>(format.Channels));
  SetField32(kRate, static_cast<uint32_t>(format.SampleRate));
  SetField16(kBits, 16);
  UpdateDerived();
  FSampleFrames = samples / format.Channels;
  FDataSize = FSampleFrames * format.Channels * 2;
}

void TWaveFile::OpenReadHeader() {
  FHeaderOnly = true;
  try {
    OpenRead();
  } catch (...) {
    FHeaderOnly = false;
    throw;
  }
  FHeaderOnly = false;
}

// Codes whose samples the reader delivers (a decoded MPEG file reports 0x55).
bool TWaveFile::Readable() const {
  const int code = EncodingCode();
  return code == kPcm || code == kFloat || code == kMpeg3 || code == kMsAdpcm || code == kImaAdpcm;
}

int64_t TWaveFile::ReadRawData(void* Buffer, int64_t ByteCount) {
  return Readable() ? TAudioFile::ReadRawData(Buffer, ByteCount) : 0;
}

int64_t TWaveFile::WriteRawData(const void* Buffer, int64_t ByteCount) {
  const int code = EncodingCode();
  if (code != kPcm && code != kFloat) return 0;
  return TAudioFile::WriteRawData(Buffer, ByteCount);
}

bool TWaveFile::SeekToFrame(TFrame Frame) {
  return Readable() && TAudioFile::SeekToFrame(Frame);
}

void TWaveFile::OpenWrite() {
  if (FState != TAudioFileState::fsClosed) Close();
  const int code = EncodingCode();
  const int ch = Channels(), bits = BitsPerSample();
  if (code != kPcm && code != kFloat)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Writing " + Hex4(code) +
                              "-encoded WAV files is not supported: choose linear PCM or float.");
  if (ch < 1)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write a WAV file with 0 channels.");
  if (code == kPcm ? bits < 1 || bits > 32 : bits != 32 && bits != 64)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write " + std::to_string(bits) + "-bit " +
                              (code == kPcm ? "PCM (1 to 32 bits)" : "float (32 or 64 bits)") +
                              " WAV files.");
  if (SampleRate() <= 0)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write a WAV file with a sample rate of 0.");
  // The header's field is a whole 32-bit number; a rate beyond it would
  // otherwise be saved as its largest value.
  if (!(std::nearbyint(FRequestedRate) <= 4294967295.0)) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.10g", FRequestedRate);
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write a WAV file with a sample rate of " + std::string(rate) +
                              " Hz: its header holds whole rates from 1 to 4294967295 Hz.");
  }
  if (FSampleFrames < 0)
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write a negative number of sample frames.");
  // The standard's extensible form for more than two channels and for
  // depths that are no whole number of bytes (12 bits in a 16-bit container).
  const bool narrow = code == kPcm && bits % 8 != 0;
  const bool extensible = ch >= 3 || narrow;
  FHeaderSize = extensible ? 68 : 44;
  // A count past 2^32 cannot fit whatever the block size; refusing it first
  // keeps the product from overflowing.
  const int64_t data =
      FSampleFrames > UINT32_MAX ? INT64_MAX : int64_t(BlockAlign()) * FSampleFrames;
  if (data > UINT32_MAX - (FHeaderSize - 8))
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Too many sample frames for one WAV file (at most 4 GiB of data).");

  uint8_t header[68] = {};
  std::copy_n("RIFF", 4, header);
  StoreLE32(header + 4,
            static_cast<uint32_t>(data + FHeaderSize - 8)); // final value if all frames come
  std::copy_n("WAVEfmt ", 8, header + 8);
  StoreLE32(header + 16, extensible ? 40 : 16);
  uint8_t* format = header + 20;
  std::copy_n(FFormat.data(), 16, format);
  if (extensible) {
    StoreLE16(format + kTag, kExtensible);
    StoreLE16(format + kBits, static_cast<uint32_t>(8 * FBytesPerSample));
    StoreLE16(format + kExtensionSize, 22);
    StoreLE16(format + kValidBits, static_cast<uint32_t>(bits));
    StoreLE32(format + kChannelMask, DefaultChannelMask(ch));
    StoreLE16(format + kSubFormat, static_cast<uint32_t>(code));
    std::copy(std::begin(kSubFormatTail), std::end(kSubFormatTail), format + kSubFormat + 2);
  } else {
    StoreLE16(format + kTag, static_cast<uint32_t>(code));
  }
  uint8_t* dataChunk = header + FHeaderSize - 8;
  std::copy_n("data", 4, dataChunk);
  StoreLE32(dataChunk + 4, static_cast<uint32_t>(data));

  TStream& s = StreamForWriting();
  s.Write(header, static_cast<size_t>(FHeaderSize));
  TPcmLayout layout;
  layout.Kind = code == kFloat         ? TPcmKind::pkFloat
                : FBytesPerSample == 1 ? TPcmKind::pkUnsigned8
                                       : TPcmKind::pkSigned;
  layout.BytesPerSample = FBytesPerSample;
  layout.Channels = ch;
  layout.ReadScale = 1.0 / FullScale(FBytesPerSample);
  layout.WriteFullScale = FullScale(FBytesPerSample);
  if (narrow && layout.Kind == TPcmKind::pkSigned) {
    layout.UnusedBits = 8 * FBytesPerSample - bits;
    layout.WriteFullScale = std::ldexp(1.0, bits - 1) - 1;
  }
  FCodec = std::make_unique<TPcmCodec>(TDataRegion{&s, FHeaderSize, 0}, layout);
  FState = TAudioFileState::fsWriting;
}

// The sizes in the header follow what was really written (with the pad
// byte an odd "data" chunk needs), so a writer stopped short of
// SampleFrames still leaves a well-formed file.
void TWaveFile::FinishWriting() {
  TStream& s = *FStream;
  const int64_t written = FCodec->Position();
  s.Seek(FHeaderSize + written);
  if (written % 2) s.Write("", 1);
  const int64_t trailing = WriteInfo(s);
  uint8_t size[4];
  StoreLE32(size, SizeField32(written));
  s.Seek(FHeaderSize - 4);
  s.Write(size, 4);
  StoreLE32(size, SizeField32(FHeaderSize + written + written % 2 + trailing - 8));
  s.Seek(4);
  s.Write(size, 4);
}

void TWaveFile::Close() {
  if (FState == TAudioFileState::fsWriting && FStream && FCodec) {
    try {
      FinishWriting();
    } catch (...) {
      FFileStream.reset();
      ReleaseStream();
      throw;
    }
  }
  FFileStream.reset();
  ReleaseStream();
}
