#pragma once
// Decodes MPEG audio (layers 1, 2 and 3) held in memory to 16-bit PCM with
// libmpg123. The WAV reader uses it on the data of a format-0x50/0x55 file.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TDecodedPcm {
  int Channels = 0;
  int SampleRate = 0;
  std::vector<int16_t> Samples; // interleaved
};

// False when nothing could be decoded. Output beyond MaximumSamples stops
// the decode (the caller's image has a 32-bit size). Frames after a change
// of rate or channel count are dropped.
bool DecodeMpeg(const uint8_t* Data, size_t Size, int64_t MaximumSamples, TDecodedPcm& Out);
