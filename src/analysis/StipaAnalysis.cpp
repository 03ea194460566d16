#include "analysis/StipaAnalysis.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "analysis/BandFilter.h"
#include "analysis/OctaveBands.h"
#include "analysis/ParallelFor.h"
#include "analysis/SpeechTransmission.h"
#include "analysis/StipaSignal.h"

namespace {
// Each band's neighbour carriers are up to 6 dB louder than its own and
// only a quarter octave beyond its edge: the room analysis's order 3 lets
// the upper half of the 4 kHz carrier into the 8 kHz band at -5 dB re its
// own, which takes a tenth off m. Order 8 holds them 23 dB down.
constexpr int32_t kStipaFilterOrder = 8;

// The depth of the modulation at Hz in Intensity, over the whole periods it holds.
double ReceivedDepth(std::span<const double> Intensity, double Hz, double Rate) {
  const double periods = std::floor(static_cast<double>(Intensity.size()) * Hz / Rate);
  const auto count = static_cast<std::size_t>(std::llround(periods * Rate / Hz));
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
  std::complex<double> phasor = 1, sum = 0;
  double total = 0;
  for (std::size_t n = 0; n < count; ++n) {
    sum += Intensity[n] * phasor;
    total += Intensity[n];
    phasor *= step;
  }
  return total > 0 ? 2 * std::abs(sum) / total : 0;
}
} // namespace

TStipa AnalyzeStipa(std::span<const float> Recording, double Rate, const TStiLevels& Levels,
                    int32_t Threads) {
  if (!(Rate >= kStiLowestRate))
    throw std::invalid_argument(
        "STIPA needs a sample rate of at least 22.5 kHz (its 8 kHz band reaches 11.2 kHz): "
        "record at 44.1 or 48 kHz.");
  const double seconds = static_cast<double>(Recording.size()) / Rate;
  if (seconds < kStipaShortestS) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The STIPA recording lasts %.2f s, less than the %.0f s its slowest "
                  "modulations need: record 15 to 25 s.",
                  seconds, kStipaShortestS);
    throw std::invalid_argument(text);
  }
  TStipa result;
  result.Rate = Rate;
  ParallelFor(kStiBands, Threads, [&](int64_t k) {
    const TOctaveBand band = FractionalOctaveBand(1, kStiBandIndices[static_cast<std::size_t>(k)]);
    const TBandFilter filter(band, Rate, kStipaFilterOrder);
    std::vector<double> intensity(Recording.size());
    filter.FilterReversed(Recording, intensity);
    for (double& x : intensity)
      x *= x;
    for (std::size_t f = 0; f < 2; ++f)
      result.Measured[static_cast<std::size_t>(k)][f] =
          ReceivedDepth(intensity, kStipaModulationHz[static_cast<std::size_t>(k)][f], Rate) /
          kStipaDepth;
  });
  TBandModulations measured, hz;
  for (int32_t k = 0; k < kStiBands; ++k) {
    measured[k].assign(result.Measured[k].begin(), result.Measured[k].end());
    hz[k].assign(kStipaModulationHz[k].begin(), kStipaModulationHz[k].end());
  }
  result.Figures = StiFromBandModulations(measured, hz, Levels);
  return result;
}
