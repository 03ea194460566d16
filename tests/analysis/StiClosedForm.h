#pragma once
// The closed form of the STI of an exponential decay, for the tests: the
// seven octave-centre sines under one decay of T have
// m(F) = 1 / sqrt(1 + (2 pi F T / 13.82)^2) in every band, times the noise
// factor 1 / (1 + 10^(-SNR / 10)); with the same m in every band the
// weights sum to 1.381 - 0.381 = 1, so the STI is the mean TI over the
// fourteen frequencies.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/OctaveBands.h"
#include "analysis/StiConstants.h"

// Sines at the seven exact band centres, random-free phases, under an
// amplitude e^(-6.91 t / T): the energy falls 60 dB in T.
inline std::vector<float> DecayingSines(double Rate, double T, double LengthS, double StartS) {
  std::vector<float> h(static_cast<std::size_t>(std::llround(LengthS * Rate)), 0.0f);
  const auto start = static_cast<std::size_t>(std::llround(StartS * Rate));
  for (std::size_t n = start; n < h.size(); ++n) {
    const double t = static_cast<double>(n - start) / Rate;
    double sum = 0;
    for (const int32_t index : kStiBandIndices)
      sum += std::sin(2 * std::numbers::pi * FractionalOctaveBand(1, index).CenterHz * t +
                      0.7 * index);
    h[n] = static_cast<float>(sum * std::pow(10.0, -3 * t / T));
  }
  return h;
}

// The closed form's m at F.
inline double ClosedFormM(double T, double F) {
  const double a = 2 * std::numbers::pi * F * T / 13.82;
  return 1 / std::sqrt(1 + a * a);
}

// The closed form's STI, straight from the definitions.
inline double ClosedFormSti(double T, double SnrDb) {
  const double noise = 1 / (1 + std::pow(10.0, -SnrDb / 10));
  double sum = 0;
  for (const double f : kStiModulationHz) {
    const double m = std::min(1.0, noise * ClosedFormM(T, f));
    const double snr = m >= 1 ? 15 : std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0);
    sum += (snr + 15) / 30;
  }
  return sum / kStiModulations;
}
