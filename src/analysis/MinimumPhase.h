#pragma once
// The minimum-phase response with a response's magnitude, by the cepstral
// method: the real cepstrum of ln |H| folded onto positive quefrencies is the
// complex cepstrum of the minimum-phase system, whose transform is
// ln |H| + j phi_min. The cepstrum is sampled on the transform length, so its
// tail aliases; the length is doubled (from the response's own grid, up to
// kMinimumPhaseMostPadding times it) until the minimum-phase impulse, cut to
// its causal half, keeps the magnitude within kMinimumPhaseToleranceDB at
// every bin no more than kMinimumPhaseCheckedRangeDB below the peak.
//
// Any thread; allocates its work arrays; sizes FFT objects (the tables' lock).
#include <cstdint>
#include <span>

#include "signal/SampleArrays.h"

inline constexpr double kMinimumPhaseToleranceDB = 0.1;
inline constexpr double kMinimumPhaseCheckedRangeDB = 60;
// ln |H| is taken of at least the peak magnitude times 10^(-200/20), so that
// a bin that is exactly 0 still has a logarithm.
inline constexpr double kMinimumPhaseFloorDB = -200;
inline constexpr int32_t kMinimumPhaseMostPadding = 8;
inline constexpr int32_t kMinimumPhaseLongestTransform = 1 << 23;

struct TMinimumPhase {
  // On the bins k = 0 ... GridLength/2 of the response's grid (k Rate / GridLength Hz):
  TDoubleArray Phase;           // radians, continuous (unwrapped) from 0 at DC
  TDoubleArray GroupDelay;      // samples, -d phi / d omega from the cepstrum itself
  TDoubleArray GroupDelaySlope; // d GroupDelay / d omega, from the cepstrum too
  // The minimum-phase impulse response: the causal half of the cepstral
  // transform's length, TransformLength / 2 samples.
  TDoubleArray Impulse;
  int32_t TransformLength = 0;
  // The largest deviation the check found at that length, dB.
  double MagnitudeDeviationDB = 0;
};

// Response: the time samples (their delay does not matter). GridLength: the
// power of two whose bins the result is sampled on, at least Response.size().
TMinimumPhase MinimumPhaseOf(std::span<const double> Response, int32_t GridLength);
