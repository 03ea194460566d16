#include "audiofile/PcmCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audiofile/AudioFileError.h"
#include "audiofile/Stream.h"

void TSampleCodec::WriteSamples(const float*, TFrame) {
  throw EAudioFileError(TAudioFileErrorCode::afCannotWrite, "This encoding cannot be written.");
}

int64_t TSampleCodec::WriteRawData(const void*, int64_t) {
  return 0;
}

namespace {
// Assembles BytesPerSample bytes into the top of a 32-bit word, so the
// arithmetic shift back sign-extends them.
inline int32_t LoadSigned(const uint8_t* p, int n, bool BigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = v << 8 | (BigEndian ? p[i] : p[n - 1 - i]);
  const int shift = 32 - 8 * n;
  return static_cast<int32_t>(v << shift) >> shift;
}

inline void StoreInt(uint8_t* p, uint32_t v, int n, bool BigEndian) {
  for (int i = 0; i < n; ++i)
    p[BigEndian ? n - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename T>
inline T LoadRaw(const uint8_t* p, bool BigEndian) {
  uint8_t b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i)
    b[i] = p[BigEndian ? sizeof(T) - 1 - i : i];
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

template <typename T>
inline void StoreRaw(uint8_t* p, T v, bool BigEndian) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i)
    p[BigEndian ? sizeof(T) - 1 - i : i] = b[i];
}

inline double Saturate(double v, double Low, double High) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, Low, High);
}

struct TMuLawTable {
  float Values[256];
  TMuLawTable() {
    for (int b = 0; b < 256; ++b) {
      const double s = static_cast<int8_t>(b);
      Values[b] = static_cast<float>(s >= 0 ? -(std::pow(256.0, 1.0 - s / 128) - 1) / 255
                                            : (std::pow(256.0, -s / 128) - 1) / 255);
    }
  }
};
const TMuLawTable& MuLawTable() {
  static const TMuLawTable table;
  return table;
}
} // namespace

float MuLawToFloat(uint8_t Byte) {
  return MuLawTable().Values[Byte];
}

TPcmCodec::TPcmCodec(const TDataRegion& Region, const TPcmLayout& Layout)
    : FRegion(Region), FLayout(Layout) {
  if (FLayout.Kind == TPcmKind::pkMuLaw) MuLawTable();
}

void TPcmCodec::Decode(const uint8_t* p, float* out, int64_t n) const {
  const int bps = FLayout.BytesPerSample;
  const bool be = FLayout.BigEndian;
  const double scale = FLayout.ReadScale;
  switch (FLayout.Kind) {
  case TPcmKind::pkSigned:
    for (int64_t i = 0; i < n; ++i, p += bps)
      out[i] = static_cast<float>(LoadSigned(p, bps, be) * scale);
    break;
  case TPcmKind::pkUnsigned8:
    for (int64_t i = 0; i < n; ++i)
      out[i] = static_cast<float>(p[i] * scale - 1.0);
    break;
  case TPcmKind::pkFloat:
    if (bps == 4)
      for (int64_t i = 0; i < n; ++i, p += 4)
        out[i] = LoadRaw<float>(p, be);
    else
      for (int64_t i = 0; i < n; ++i, p += 8)
        out[i] = static_cast<float>(LoadRaw<double>(p, be));
    break;
  case TPcmKind::pkMuLaw: {
    const float* table = MuLawTable().Values;
    for (int64_t i = 0; i < n; ++i)
      out[i] = table[p[i]];
    break;
  }
  }
}

void TPcmCodec::Encode(const float* in, uint8_t* p, int64_t n) const {
  const int bps = FLayout.BytesPerSample;
  const bool be = FLayout.BigEndian;
  const double fs = FLayout.WriteFullScale;
  switch (FLayout.Kind) {
  case TPcmKind::pkSigned: {
    const int unused = FLayout.UnusedBits;
    const double high = std::ldexp(1.0, 8 * bps - unused - 1) - 1, low = -high - 1;
    for (int64_t i = 0; i < n; ++i, p += bps) {
      const double v = Saturate(std::nearbyint(in[i] * fs), low, high);
      StoreInt(p, static_cast<uint32_t>(static_cast<int64_t>(v) * (int64_t{1} << unused)), bps, be);
    }
    break;
  }
  case TPcmKind::pkUnsigned8:
    for (int64_t i = 0; i < n; ++i)
      p[i] = static_cast<uint8_t>(Saturate(std::nearbyint(in[i] * fs), -127, 128) + 127);
    break;
  case TPcmKind::pkFloat:
    if (bps == 4)
      for (int64_t i = 0; i < n; ++i, p += 4)
        StoreRaw<float>(p, in[i], be);
    else
      for (int64_t i = 0; i < n; ++i, p += 8)
        StoreRaw<double>(p, in[i], be);
    break;
  case TPcmKind::pkMuLaw:
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite, "µ-law cannot be written.");
  }
}

int64_t TPcmCodec::ReadSamples(float* Samples, int64_t Count) {
  const int bps = FLayout.BytesPerSample;
  if (Count <= 0 || FPosition >= FRegion.Size) return 0;
  const int64_t available = (FRegion.Size - FPosition) / bps;
  int64_t todo = std::min(Count, available), done = 0;
  const int64_t perChunk = static_cast<int64_t>(FBuffer.size()) / bps;
  FRegion.Stream->Seek(FRegion.Start + FPosition);
  while (todo > 0) {
    const int64_t n = std::min(todo, perChunk);
    const int64_t got =
        static_cast<int64_t>(FRegion.Stream->Read(FBuffer.data(), static_cast<size_t>(n * bps))) /
        bps;
    Decode(FBuffer.data(), Samples + done, got);
    done += got;
    FPosition += got * bps;
    if (got < n) break;
    todo -= n;
  }
  return done;
}

int64_t TPcmCodec::ReadRawData(void* Buffer, int64_t ByteCount) {
  if (ByteCount <= 0 || FPosition >= FRegion.Size) return 0;
  const int64_t n = std::min(ByteCount, FRegion.Size - FPosition);
  FRegion.Stream->Seek(FRegion.Start + FPosition);
  const int64_t got = static_cast<int64_t>(FRegion.Stream->Read(Buffer, static_cast<size_t>(n)));
  FPosition += got;
  return got;
}

bool TPcmCodec::SeekToFrame(TFrame Frame) {
  if (Frame < 0) return false;
  FPosition = Frame * FLayout.BytesPerSample * FLayout.Channels;
  return true;
}

void TPcmCodec::WriteSamples(const float* Samples, TFrame Count) {
  const int bps = FLayout.BytesPerSample;
  const int64_t perChunk = static_cast<int64_t>(FBuffer.size()) / bps;
  FRegion.Stream->Seek(FRegion.Start + FPosition);
  for (int64_t done = 0; done < Count;) {
    const int64_t n = std::min(Count - done, perChunk);
    Encode(Samples + done, FBuffer.data(), n);
    FRegion.Stream->Write(FBuffer.data(), static_cast<size_t>(n * bps));
    FPosition += n * bps;
    done += n;
  }
}

int64_t TPcmCodec::WriteRawData(const void* Buffer, int64_t ByteCount) {
  if (ByteCount <= 0) return 0;
  FRegion.Stream->Seek(FRegion.Start + FPosition);
  FRegion.Stream->Write(Buffer, static_cast<size_t>(ByteCount));
  FPosition += ByteCount;
  return ByteCount;
}
