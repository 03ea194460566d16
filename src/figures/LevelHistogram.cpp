#include "figures/LevelHistogram.h"

#include <algorithm>
#include <cmath>

namespace {
// From the quietest float (-897 dB, a subnormal) to the loudest (+771 dB).
constexpr double kLowest = -900, kHighest = 780, kPerDb = 1000;
constexpr auto kBins = static_cast<std::size_t>((kHighest - kLowest) * kPerDb);

double LevelOf(std::size_t Bin) {
  return kLowest + (static_cast<double>(Bin) + 0.5) / kPerDb;
}
} // namespace

TLevelHistogram::TLevelHistogram() : FCounts(kBins, 0) {}

void TLevelHistogram::Add(const float* X, std::size_t Count, std::size_t Stride) {
  for (std::size_t i = 0; i < Count; ++i) {
    const double x = std::fabs(static_cast<double>(X[i * Stride]));
    if (x == 0 || !std::isfinite(x)) continue;
    const double bin = std::floor((20 * std::log10(x) - kLowest) * kPerDb);
    ++FCounts[static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(kBins - 1)))];
    ++FTotal;
  }
}

double TLevelHistogram::Percentile(double Share) const {
  if (FTotal == 0) return 0;
  const auto at =
      static_cast<uint64_t>(std::clamp(std::llround(Share * static_cast<double>(FTotal - 1)), 0LL,
                                       static_cast<long long>(FTotal - 1)));
  uint64_t below = 0;
  for (std::size_t bin = 0; bin < kBins; ++bin) {
    below += FCounts[bin];
    if (below > at) return LevelOf(bin);
  }
  return LevelOf(kBins - 1);
}

double TLevelHistogram::Peak() const {
  for (std::size_t bin = kBins; bin-- > 0;)
    if (FCounts[bin] > 0) return LevelOf(bin);
  return 0;
}
