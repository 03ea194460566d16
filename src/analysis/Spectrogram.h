#pragma once
// The spectrogram: short-time transforms of the response through a Hann
// window of WindowMs, hopping by (1 - Overlap) of it, frame m centred at
// onset + m hop up to onset + Range, read on a logarithmic frequency axis
// between the bins of a transform eight times the window (zero-padded,
// at least 4096 points).
// Levels are in dB re the picture's highest point; samples beyond the
// response count as silence.
//
// Any thread; a call allocates its result and one transform per thread.
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/DecayPicture.h"

struct TSpectrogramSettings {
  // Unset: from the response's decay span S (DecayPicture.h), the window
  // S / 12 (at least 32 samples) and the range S.
  std::optional<double> WindowMs, RangeMs;
  double Overlap = 0.75; // 0 ... 0.99
  TDecayGrid Grid{std::nullopt, std::nullopt, 24, 0};
};

inline constexpr int32_t kMostSpectrogramFrames = 20000;

struct TSpectrogram {
  TDecayPicture Picture;
  double WindowMs = 0, HopMs = 0, RangeMs = 0;
};

// Throws EResponseSettingsError for settings out of range or more than
// kMostSpectrogramFrames frames, EResponseInputError for an empty, silent or
// non-finite response.
TSpectrogram ComputeSpectrogram(std::span<const float> Response, double Rate,
                                const TSpectrogramSettings& Settings);
