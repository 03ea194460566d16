#include "audiofile/AdpcmCodec.h"

#include <algorithm>
#include <climits>
#include <string>

#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/Stream.h"

namespace {
constexpr double kScale16 = 1.0 / 32767; // the WAV reader's 16-bit scale

inline int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}
inline int16_t LoadSigned16(const uint8_t* p) {
  return static_cast<int16_t>(LoadLE16(p));
}
} // namespace

TAdpcmCodec::TAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout)
    : FRegion(Region), FLayout(Layout), FRaw(static_cast<size_t>(Layout.BlockAlign)),
      FBlock(static_cast<size_t>(Layout.SamplesPerBlock) * Layout.Channels) {}

bool TAdpcmCodec::LoadBlockFor(int64_t Index) {
  const int64_t frame = Index / FLayout.Channels;
  if (frame >= FLayout.TotalFrames) return false;
  const int64_t block = frame / FLayout.SamplesPerBlock;
  if (block != FBlockIndex) {
    const int64_t offset = block * FLayout.BlockAlign;
    const int64_t bytes = std::min<int64_t>(FLayout.BlockAlign, FRegion.Size - offset);
    FBlockIndex = block;
    FBlockFrames = 0;
    if (bytes <= 0) return false;
    FRegion.Stream->Seek(FRegion.Start + offset);
    const int got = static_cast<int>(FRegion.Stream->Read(FRaw.data(), static_cast<size_t>(bytes)));
    FBlockFrames = DecodeBlock(FRaw.data(), got, FBlock.data());
  }
  return frame - block * FLayout.SamplesPerBlock < FBlockFrames;
}

int64_t TAdpcmCodec::ReadSamples(float* Samples, int64_t Count) {
  const int ch = FLayout.Channels;
  int64_t index = (FByte + 1) / 2, done = 0;
  while (done < Count && LoadBlockFor(index)) {
    const int64_t first = FBlockIndex * FLayout.SamplesPerBlock * ch;
    const int64_t end =
        std::min<int64_t>(first + int64_t(FBlockFrames) * ch, FLayout.TotalFrames * ch);
    const int64_t n = std::min(Count - done, end - index);
    const int16_t* from = FBlock.data() + (index - first);
    for (int64_t i = 0; i < n; ++i)
      Samples[done + i] = static_cast<float>(from[i] * kScale16);
    done += n;
    index += n;
  }
  FByte = index * 2;
  return done;
}

int64_t TAdpcmCodec::ReadRawData(void* Buffer, int64_t ByteCount) {
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < ByteCount && LoadBlockFor(FByte / 2)) {
    const int64_t first = FBlockIndex * FLayout.SamplesPerBlock * FLayout.Channels;
    const auto sample = static_cast<uint16_t>(FBlock[static_cast<size_t>(FByte / 2 - first)]);
    out[done++] = static_cast<uint8_t>(FByte % 2 ? sample >> 8 : sample);
    ++FByte;
  }
  return done;
}

bool TAdpcmCodec::SeekToFrame(TFrame Frame) {
  if (Frame < 0) return false;
  FByte = Frame * FLayout.Channels * 2;
  return true;
}

// Microsoft ADPCM: per channel a predictor index, a delta and two history
// samples, then 4-bit codes, high nibble first, channels interleaved.
TMsAdpcmCodec::TMsAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout,
                             std::vector<TCoefficient> Coefficients)
    : TAdpcmCodec(Region, Layout), FCoefficients(std::move(Coefficients)) {}

int TMsAdpcmCodec::FramesInBlock(int Bytes, int Channels) {
  const int header = 7 * Channels;
  return Bytes < header ? 0 : 2 + (Bytes - header) * 2 / Channels;
}

int TMsAdpcmCodec::DecodeBlock(const uint8_t* Block, int Bytes, int16_t* Out) {
  static constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
  const int ch = Layout().Channels;
  const int frames = std::min(Layout().SamplesPerBlock, FramesInBlock(Bytes, ch));
  if (frames == 0) return 0;
  struct TChannel {
    int64_t Coef1, Coef2, Delta, Sample1, Sample2;
  };
  std::vector<TChannel> state(static_cast<size_t>(ch));
  for (int c = 0; c < ch; ++c) {
    const unsigned predictor = Block[c];
    if (predictor >= FCoefficients.size())
      throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                            "Corrupt MS ADPCM data: predictor " + std::to_string(predictor) +
                                " in a block, but the format lists only " +
                                std::to_string(FCoefficients.size()) + " coefficient pairs.");
    TChannel& s = state[static_cast<size_t>(c)];
    s.Coef1 = FCoefficients[predictor].Coef1;
    s.Coef2 = FCoefficients[predictor].Coef2;
    s.Delta = LoadSigned16(Block + ch + 2 * c);
    s.Sample1 = LoadSigned16(Block + 3 * ch + 2 * c);
    s.Sample2 = LoadSigned16(Block + 5 * ch + 2 * c);
    Out[c] = static_cast<int16_t>(s.Sample2);
    if (frames > 1) Out[ch + c] = static_cast<int16_t>(s.Sample1);
  }
  const uint8_t* codes = Block + 7 * ch;
  const int64_t count = int64_t(frames - 2) * ch;
  for (int64_t i = 0; i < count; ++i) {
    const int code = i % 2 == 0 ? codes[i / 2] >> 4 : codes[i / 2] & 0x0F;
    TChannel& s = state[static_cast<size_t>(i % ch)];
    const int64_t predicted = (s.Sample1 * s.Coef1 + s.Sample2 * s.Coef2) >> 8;
    const int16_t sample = Clamp16(predicted + (code >= 8 ? code - 16 : code) * s.Delta);
    s.Sample2 = s.Sample1;
    s.Sample1 = sample;
    // Bounded like the reference decoders, so a hostile block cannot overflow it.
    s.Delta = std::clamp<int64_t>((kAdaptation[code] * s.Delta) >> 8, 16, INT_MAX / 768);
    Out[2 * ch + i] = sample;
  }
  return frames;
}

// IMA ADPCM: per channel a 16-bit first sample and a step index, then for
// each channel in turn 4 bytes of 4-bit codes, low nibble first.
TImaAdpcmCodec::TImaAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout)
    : TAdpcmCodec(Region, Layout) {}

int TImaAdpcmCodec::FramesInBlock(int Bytes, int Channels) {
  const int header = 4 * Channels;
  return Bytes < header ? 0 : 1 + (Bytes - header) / (4 * Channels) * 8;
}

int TImaAdpcmCodec::DecodeBlock(const uint8_t* Block, int Bytes, int16_t* Out) {
  static constexpr int kIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  static constexpr int kStep[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  const int ch = Layout().Channels;
  const int frames = std::min(Layout().SamplesPerBlock, FramesInBlock(Bytes, ch));
  if (frames == 0) return 0;
  const int groups = (frames - 1 + 7) / 8;
  for (int c = 0; c < ch; ++c) {
    int predictor = LoadSigned16(Block + 4 * c);
    int index = std::clamp<int>(Block[4 * c + 2], 0, 88);
    Out[c] = static_cast<int16_t>(predictor);
    for (int g = 0; g < groups; ++g) {
      const uint8_t* bytes = Block + 4 * ch + (int64_t(g) * ch + c) * 4;
      for (int j = 0; j < 8; ++j) {
        const int frame = 1 + g * 8 + j;
        if (frame >= frames) break;
        const int code = j % 2 == 0 ? bytes[j / 2] & 0x0F : bytes[j / 2] >> 4;
        const int step = kStep[index];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = Clamp16(code & 8 ? predictor - diff : predictor + diff);
        index = std::clamp(index + kIndex[code], 0, 88);
        Out[int64_t(frame) * ch + c] = static_cast<int16_t>(predictor);
      }
    }
  }
  return frames;
}
