#pragma once
// What makes a signal usable for a measurement: finite samples of a sane
// size, not all zero. Shared by the files read (excitation, gear, room), the
// excitation as played and the result before it is saved. Any thread;
// allocates nothing.
#include <optional>
#include <span>
#include <string>

#include "signal/Frames.h"

// Samples beyond this magnitude (120 dB above full scale) are no sound: a
// spectrum of such values overflows single precision and divides to zeros.
inline constexpr double kLargestUsableSample = 1e6;

// The first sample that is NaN, infinite or beyond kLargestUsableSample,
// with its index, or none.
struct TBadSample {
  TFrame Index;
  float Value;
};
std::optional<TBadSample> FirstBadSample(std::span<const float> Samples);

// True when every sample is 0 (an empty signal too).
bool IsSilent(std::span<const float> Samples);

// "NaN", "inf", "-inf" or the value in the shortest form (1e+30).
std::string SampleText(float Value);
