#include "figures/PlotRanges.h"

#include <algorithm>
#include <cmath>

std::optional<TValueRange> SeriesExtent(const std::vector<TPlotSeries>& Series, double XLower,
                                        double XUpper, double Floor) {
  std::optional<TValueRange> extent;
  for (const TPlotSeries& series : Series)
    for (std::size_t i = 0; i < std::min(series.X.size(), series.Values.size()); ++i) {
      const double x = series.X[i], v = series.Values[i];
      if (!(x >= XLower && x <= XUpper) || !std::isfinite(v) || !(v > Floor)) continue;
      if (!extent)
        extent = TValueRange{v, v};
      else
        extent = TValueRange{std::min(extent->Lower, v), std::max(extent->Upper, v)};
    }
  return extent;
}

TValueRange DecibelRange(TValueRange Extent, double MostSpan) {
  const double upper = 10 * std::ceil((Extent.Upper + 3) / 10);
  double lower = std::max(10 * std::floor((Extent.Lower - 3) / 10), upper - MostSpan);
  lower = std::min(lower, upper - 20);
  return {lower, upper};
}

double Percentile(std::vector<double> Values, double Share) {
  std::erase_if(Values, [](double v) { return !std::isfinite(v); });
  if (Values.empty()) return 0;
  const auto at = static_cast<std::size_t>(
      std::clamp(std::llround(Share * static_cast<double>(Values.size() - 1)), 0LL,
                 static_cast<long long>(Values.size() - 1)));
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(at), Values.end());
  return Values[at];
}
