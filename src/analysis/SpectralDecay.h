#pragma once
// The cumulative spectral decay (waterfall): slice k is the response from
// t_k to a fixed end, t_k = onset + k Range / (Slices - 1), faded in by a
// raised cosine over the Rise before t_k (so the first slice holds the
// whole direct sound), then transformed. Frequencies below 1 / (end - t_k)
// are left out of slice k: it is too short to hold a period of them.
// Levels are in dB re a unit impulse, at PointsPerOctave points per octave,
// each point its bin's or, smoothed, the mean power over its band.
//
// Any thread; a call allocates its result and one transform per thread.
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/DecayPicture.h"
#include "analysis/Smoothing.h"

struct TSpectralDecaySettings {
  // Unset: chosen from the response's decay span S (DecayPicture.h), the
  // range S / 2, the rise a tenth of the range, the end at onset + S.
  // A range of more than half the span moves the end to onset + 2 Range.
  std::optional<double> RangeMs, RiseMs;
  int32_t Slices = 30; // 1 ... kMostDecaySlices
  TSmoothing Smoothing;
  TDecayGrid Grid{std::nullopt, std::nullopt, 48, 0};
};

inline constexpr int32_t kMostDecaySlices = 1000;

// What was used, beside the levels.
struct TSpectralDecay {
  TDecayPicture Picture;
  double RangeMs = 0, RiseMs = 0, EndMs = 0; // EndMs from the onset
};

// Throws EResponseSettingsError for settings out of range, EResponseInputError
// for an empty, silent or non-finite response or one too short for the range.
TSpectralDecay ComputeSpectralDecay(std::span<const float> Response, double Rate,
                                    const TSpectralDecaySettings& Settings);
