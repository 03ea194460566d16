#pragma once
// Synthetic impulse responses with known decays, the oracles of the room
// analysis tests. The energy of each decays as 10^(-6 t / T) from StartS on,
// so T, C80, D50 and Ts have closed forms.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/OctaveBands.h"

// Random signs (squared: exactly 1) under the decay: the broadband squared
// response is the closed form itself, sample by sample.
inline std::vector<float> DecayingSignNoise(double Rate, double T, double LengthS, double StartS,
                                            uint32_t Seed) {
  std::mt19937 random(Seed);
  std::vector<float> h(static_cast<std::size_t>(std::llround(LengthS * Rate)), 0.0f);
  const auto start = static_cast<std::size_t>(std::llround(StartS * Rate));
  for (std::size_t n = start; n < h.size(); ++n) {
    const double t = static_cast<double>(n - start) / Rate;
    h[n] = static_cast<float>((random() & 1 ? 1 : -1) * std::pow(10.0, -3 * t / T));
  }
  return h;
}

// One warble tone per band, each decaying with its band's T: a tone whose
// frequency swings by an eighth of the bandwidth either side of the
// mid-band frequency, ten times a bandwidth's worth of hertz slower. Unlike
// Gaussian noise, whose band envelopes fluctuate so that a single band's
// decay time scatters by about 1/sqrt(B T), each band then holds a constant
// envelope under its decay, and its decay times have the closed form too.
// (Its early-energy figures do only where the band filter's delay is short:
// a tone is not spread by the filter as a diffuse decay is.) The tones
// start at StartS as sines, without a step that would splash into every band.
inline std::vector<float> DecayingWarbles(const std::vector<TOctaveBand>& Bands, double Rate,
                                          const std::function<double(const TOctaveBand&)>& T,
                                          double LengthS, double StartS) {
  std::vector<double> sum(static_cast<std::size_t>(std::llround(LengthS * Rate)), 0.0);
  const auto start = static_cast<std::size_t>(std::llround(StartS * Rate));
  for (const TOctaveBand& band : Bands) {
    const double swing = band.CenterHz * (std::pow(OctaveRatio(), 1.0 / (8 * band.Fraction)) - 1);
    const double warble = (band.UpperHz - band.LowerHz) / 10;
    const double decay = std::pow(10.0, -3 / (T(band) * Rate));
    double gain = 1;
    for (std::size_t n = start; n < sum.size(); ++n) {
      const double t = static_cast<double>(n - start) / Rate;
      // Phase of f(t) = f_m + swing sin(2 pi warble t).
      const double phase = 2 * std::numbers::pi * band.CenterHz * t +
                           swing / warble * (1 - std::cos(2 * std::numbers::pi * warble * t));
      sum[n] += gain * std::sin(phase);
      gain *= decay;
    }
  }
  return {sum.begin(), sum.end()};
}

// Gaussian white noise at LevelDb re the response's peak, added; returns
// its standard deviation.
inline double AddNoise(std::vector<float>& Response, double LevelDb, uint32_t Seed) {
  float peak = 0;
  for (const float x : Response)
    peak = std::max(peak, std::abs(x));
  const double deviation = peak * std::pow(10.0, LevelDb / 20);
  std::mt19937 random(Seed);
  std::normal_distribution<double> noise(0, deviation);
  for (float& x : Response)
    x += static_cast<float>(noise(random));
  return deviation;
}

// The closed forms for energy decaying as 10^(-6 t / T) from t = 0
// (13.82 = 6 ln 10).
inline double ClosedC80(double T) {
  return 10 * std::log10(std::exp(6 * std::numbers::ln10 * 0.08 / T) - 1);
}
inline double ClosedD50(double T) {
  return 1 - std::exp(-6 * std::numbers::ln10 * 0.05 / T);
}
inline double ClosedTs(double T) {
  return T / (6 * std::numbers::ln10);
}
