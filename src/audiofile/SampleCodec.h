#pragma once
// A codec turns the sample data of one open file into 32-bit floats (and
// back). The container parsers (WAV, AIFF, AU) find the data and hand it
// to a codec; the file object forwards its reads, writes and seeks.
#include <cstdint>

#include "signal/Frames.h"

class TStream;

// Where the sample data lies: Size is what the stream really holds, never
// what a header merely claims.
struct TDataRegion {
  TStream* Stream = nullptr;
  int64_t Start = 0;
  int64_t Size = 0;
};

class TSampleCodec {
public:
  virtual ~TSampleCodec() = default;
  // Stores up to Count interleaved samples from the current position and
  // returns how many it stored; fewer only at the end of the data.
  virtual TFrame ReadSamples(float* Samples, TFrame Count) = 0;
  // Copies up to ByteCount bytes of samples as linear PCM or float in the
  // file's layout (ADPCM: decoded 16-bit little-endian) and returns how many.
  virtual int64_t ReadRawData(void* Buffer, int64_t ByteCount) = 0;
  // Moves to a frame; false when the codec cannot seek there.
  virtual bool SeekToFrame(TFrame Frame) = 0;
  // Bytes delivered (or written) since the start of the data.
  virtual int64_t Position() const = 0;
  // Encoders only; the base refuses.
  virtual void WriteSamples(const float* Samples, TFrame Count);
  virtual int64_t WriteRawData(const void* Buffer, int64_t ByteCount);
};
