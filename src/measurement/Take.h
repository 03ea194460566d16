#pragma once
// What a measurement recorded beyond its samples: for each recorded channel
// the input it came from and what the audio thread saw of it, which of the
// recorded channels make up the result and which is the timing reference,
// and the latencies the recording was aligned by. The engine fills it when
// the last repetition has ended; the finish step reads it (window thread).
#include <cstdint>
#include <vector>

#include "signal/Domain.h"
#include "signal/Frames.h"

// A sample this close to full scale (within 0.001 dB) counts as clipped:
// every integer format's largest code lies above it.
inline constexpr float kClipLevel = 0.9999f;

struct TChannelTake {
  // The driver's input index.
  int32_t Input = 0;
  // The largest magnitude recorded while measuring, before averaging.
  float Peak = 0.0f;
  // Samples at or above kClipLevel while measuring, over all repetitions,
  // and the earliest recording position of one (-1 for none).
  TFrame Clipped = 0;
  TFrame FirstClip = -1;
  // The noise phase's mean magnitude and peak (the peak the level-based
  // end compares with: -80 dBFS without a noise phase).
  float NoiseMean = 0.0f;
  float NoisePeak = 0.0f;
};

struct TTake {
  double SampleRate = 0.0;
  int32_t Repetitions = 0;
  int32_t Output = 0;
  // The driver's reports and the additional latency, and what the
  // recording was aligned by: their sum, or 0 with a timing reference,
  // whose response gives the real delay instead.
  int32_t InputLatency = 0;
  int32_t OutputLatency = 0;
  TFrame AdditionalLatency = 0;
  TFrame AlignedBy = 0;
  // The factors the recorded inputs and the played excitation were scaled by.
  float InputGainFactor = 1.0f;
  float OutputAttenuationFactor = 1.0f;
  // One per channel of the recording, in its order.
  std::vector<TChannelTake> Channels;
  // The recording channel of each result channel, in the result's order.
  std::vector<int32_t> Results;
  // The recording channel wired straight from the output; -1 for none.
  int32_t Reference = -1;
  // Channel c holds the noise floor of recording channel c; no samples
  // without a noise phase.
  const TTimeDomain* NoiseFloor = nullptr;
};
