#include "measurement/SignalChecks.h"

#include <algorithm>
#include <cmath>
#include <sstream>

std::optional<TBadSample> FirstBadSample(std::span<const float> Samples) {
  const auto bad = std::find_if(Samples.begin(), Samples.end(), [](float v) {
    return !std::isfinite(v) || std::fabs(v) > kLargestUsableSample;
  });
  if (bad == Samples.end()) return std::nullopt;
  return TBadSample{static_cast<TFrame>(bad - Samples.begin()), *bad};
}

bool IsSilent(std::span<const float> Samples) {
  return std::all_of(Samples.begin(), Samples.end(), [](float v) { return v == 0.0f; });
}

std::string SampleText(float Value) {
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "inf" : "-inf";
  std::ostringstream text;
  text << Value;
  return text.str();
}
