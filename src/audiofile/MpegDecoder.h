#pragma once
// Decodes MPEG audio (layers 1, 2 and 3) to 16-bit PCM with libmpg123. The
// WAV reader uses it on the data of a format-0x50/0x55 file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct TDecodedPcm {
  int Channels = 0;
  int SampleRate = 0;
  std::vector<int16_t> Samples; // interleaved
};

// Decodes what Input delivers (it fills its buffer and returns the bytes it
// put there, 0 at the end) and hands each decoded piece to Output (samples
// interleaved, Channels and SampleRate of Format set); Output returns false
// to fail the decode. False when nothing could be decoded. Frames after a
// change of rate or channel count are dropped.
bool DecodeMpegStream(const std::function<size_t(uint8_t* Buffer, size_t Size)>& Input,
                      const std::function<bool(const int16_t* Samples, size_t Count)>& Output,
                      TDecodedPcm& Format);

// The whole stream in memory decoded into Out.Samples. Output beyond
// MaximumSamples fails the decode (the caller's image has a 32-bit size).
bool DecodeMpeg(const uint8_t* Data, size_t Size, int64_t MaximumSamples, TDecodedPcm& Out);
