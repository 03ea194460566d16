#pragma once
// Linear PCM of 1 to 4 bytes, IEEE float of 4 or 8 bytes and continuous
// µ-law, in either byte order. Reads and writes go through a fixed buffer
// of a few KB; nothing is allocated per call.
#include <array>

#include "audiofile/SampleCodec.h"

enum class TPcmKind {
  pkSigned,    // two's complement, BytesPerSample 1 to 4
  pkUnsigned8, // one unsigned byte u, read as u * ReadScale - 1, written as v + 127
  pkFloat,     // IEEE float, BytesPerSample 4 or 8
  pkMuLaw,     // one byte on the continuous µ-law curve (read only)
};

struct TPcmLayout {
  TPcmKind Kind = TPcmKind::pkSigned;
  int BytesPerSample = 2;
  int Channels = 1;
  bool BigEndian = false;
  double ReadScale = 1.0 / 32767; // integer value -> float
  double WriteFullScale = 32767;  // float -> integer, before rounding and saturation
  // Signed samples narrower than their container (12 bits in 16): written
  // rounded and saturated to the narrow width, then shifted up so the low
  // UnusedBits bits stay 0. WriteFullScale is then the narrow width's.
  int UnusedBits = 0;
};

class TPcmCodec : public TSampleCodec {
public:
  TPcmCodec(const TDataRegion& Region, const TPcmLayout& Layout);

  TFrame ReadSamples(float* Samples, TFrame Count) override;
  int64_t ReadRawData(void* Buffer, int64_t ByteCount) override;
  bool SeekToFrame(TFrame Frame) override;
  int64_t Position() const override { return FPosition; }
  // Integers round to nearest (ties to even) and saturate at full scale,
  // so a value beyond ±1.0 never comes back with the opposite sign.
  void WriteSamples(const float* Samples, TFrame Count) override;
  int64_t WriteRawData(const void* Buffer, int64_t ByteCount) override;

private:
  void Decode(const uint8_t* Bytes, float* Samples, int64_t Count) const;
  void Encode(const float* Samples, uint8_t* Bytes, int64_t Count) const;

  TDataRegion FRegion;
  TPcmLayout FLayout;
  int64_t FPosition = 0;
  std::array<uint8_t, 8 * 1024> FBuffer{};
};

// The sample value of a µ-law byte on the continuous curve (0x80 is +1.0,
// 0x00 is -1.0, 0x7F and 0xFF lie next to 0).
float MuLawToFloat(uint8_t Byte);
