#include "analysis/ImpulseOnset.h"

#include <algorithm>

TFrame ImpulseOnset(std::span<const float> Response) {
  double peak = 0;
  for (const float x : Response)
    peak = std::max(peak, static_cast<double>(x) * x);
  if (peak == 0) return 0;
  const double threshold = peak / 100; // -20 dB
  const auto first = std::find_if(Response.begin(), Response.end(),
                                  [&](float x) { return static_cast<double>(x) * x >= threshold; });
  return std::max<TFrame>(first - Response.begin() - 1, 0);
}
