#include "analysis/StipaSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "analysis/BandFilter.h"
#include "analysis/OctaveBands.h"

namespace {
// Order 4 keeps the half-octave's skirts out of the neighbouring bands.
constexpr int32_t kCarrierOrder = 4;
constexpr double kEnvelopeHz = 30;

TOctaveBand HalfOctave(double CenterHz) {
  TOctaveBand band;
  band.Fraction = 2;
  band.CenterHz = CenterHz;
  band.LowerHz = CenterHz * std::pow(2.0, -0.25);
  band.UpperHz = CenterHz * std::pow(2.0, 0.25);
  return band;
}
} // namespace

std::vector<float> StipaSignal(const TStipaSignalOptions& Options) {
  const double rate = Options.Rate;
  const auto length = static_cast<std::size_t>(std::llround(Options.Seconds * rate));
  std::vector<double> sum(length, 0.0);
  std::vector<float> noise(length);
  std::vector<double> carrier(length);
  for (int32_t k = 0; k < kStiBands; ++k) {
    std::mt19937 random(Options.Seed * 7919u + static_cast<uint32_t>(k));
    std::normal_distribution<float> gauss(0, 1);
    for (float& x : noise)
      x = gauss(random);
    const double centre = FractionalOctaveBand(1, kStiBandIndices[k]).CenterHz;
    if (!(HalfOctave(centre).UpperHz < rate / 2)) continue;
    TBandFilter(HalfOctave(centre), rate, kCarrierOrder).FilterReversed(noise, carrier);
    // A Gaussian carrier's own intensity fluctuates at the modulation
    // frequencies too (by 2 / sqrt(B T) of m, 0.13 in the 125 Hz band over
    // 18 s): its slow envelope is divided out, which keeps the fine
    // structure (and so the carrier's decorrelation in a room) as it was.
    const double smoothing = 1 - std::exp(-2 * std::numbers::pi * kEnvelopeHz / rate);
    double envelope = 0;
    for (std::size_t n = 0; n < length; ++n)
      envelope += smoothing * (carrier[n] * carrier[n] - envelope);
    for (std::size_t n = length; n-- > 0;) {
      envelope += smoothing * (carrier[n] * carrier[n] - envelope);
      carrier[n] /= std::sqrt(envelope + 1e-30);
    }
    double power = 0;
    for (const double x : carrier)
      power += x * x;
    const double gain = std::pow(10.0, kStiSpeechSpectrumDb[k] / 20) /
                        std::sqrt(std::max(power / static_cast<double>(length), 1e-300));
    const double w1 = 2 * std::numbers::pi * kStipaModulationHz[k][0] / rate;
    const double w2 = 2 * std::numbers::pi * kStipaModulationHz[k][1] / rate;
    for (std::size_t n = 0; n < length; ++n) {
      const auto t = static_cast<double>(n);
      const double intensity = 1 + Options.Depth * (std::sin(w1 * t) - std::sin(w2 * t));
      sum[n] += gain * carrier[n] * std::sqrt(std::max(intensity, 0.0));
    }
  }
  double peak = 0;
  for (const double x : sum)
    peak = std::max(peak, std::abs(x));
  std::vector<float> signal(length);
  for (std::size_t n = 0; n < length; ++n)
    signal[n] = static_cast<float>(peak > 0 ? 0.5 * sum[n] / peak : 0);
  return signal;
}
