#include "analysis/SpectrumPoints.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/BinAverage.h"

void PackedPower(std::span<const double> Packed, std::span<double> Power) {
  const std::size_t half = Packed.size() / 2;
  Power[0] = Packed[0] * Packed[0];
  if (half == 0) return;
  Power[half] = Packed[half] * Packed[half];
  for (std::size_t k = 1; k < half; ++k)
    Power[k] = Packed[k] * Packed[k] + Packed[half + k] * Packed[half + k];
}

void PowerAtFrequencies(std::span<const double> Power, double BinWidth, const TSmoothing& Smoothing,
                        std::span<const double> Frequencies, std::span<double> Result) {
  const double last = static_cast<double>(Power.size()) - 1;
  // Only smoothing needs the running sums.
  std::optional<TBinAverage<double>> average;
  if (Smoothing.Mode != TSmoothingMode::smNone) average.emplace(Power);
  for (std::size_t i = 0; i < Frequencies.size(); ++i) {
    const double at = std::clamp(Frequencies[i] / BinWidth, 0.0, last);
    if (average) {
      const TFrequencyBand band = SmoothingBand(Smoothing, Frequencies[i]);
      const double low = std::clamp(band.Low / BinWidth, 0.0, last);
      const double high = std::clamp(band.High / BinWidth, 0.0, last);
      if (high - low > 1) {
        Result[i] = average->Mean(low, high);
        continue;
      }
    }
    const auto k = std::min(static_cast<std::size_t>(at), Power.size() > 1 ? Power.size() - 2 : 0);
    const double t = at - static_cast<double>(k);
    Result[i] = Power.size() > 1 ? Power[k] + (Power[k + 1] - Power[k]) * t : Power[0];
  }
}

double PowerToDB(double Power) {
  return Power > 1e-40 ? 10 * std::log10(Power) : -400;
}
