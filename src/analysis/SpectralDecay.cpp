#include "analysis/SpectralDecay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "analysis/ResponseErrors.h"
#include "analysis/SpectrumPoints.h"
#include "signal/NumberFormat.h"

namespace {
std::string Ms(double Value) {
  return FloatToStrGeneral(Value, 6) + " ms";
}

void CheckSettings(const TSpectralDecaySettings& Settings) {
  if (Settings.Slices < 1 || Settings.Slices > kMostDecaySlices)
    throw EResponseSettingsError("A waterfall has 1 to " + std::to_string(kMostDecaySlices) +
                                 " slices, not " + std::to_string(Settings.Slices) + ".");
  if (Settings.RangeMs && !(*Settings.RangeMs >= 0 && std::isfinite(*Settings.RangeMs)))
    throw EResponseSettingsError("The waterfall's range must be 0 ms or more, not " +
                                 Ms(*Settings.RangeMs) + ".");
  if (Settings.RiseMs && !(*Settings.RiseMs >= 0 && std::isfinite(*Settings.RiseMs)))
    throw EResponseSettingsError("The slices' rise must be 0 ms or more, not " +
                                 Ms(*Settings.RiseMs) + ".");
  CheckSmoothing(Settings.Smoothing);
}

// The raised-cosine rise that reaches 1 at Start after Rise samples.
double RiseWeight(double Time, double Start, double Rise) {
  if (Time >= Start) return 1;
  if (Rise <= 0 || Time <= Start - Rise) return 0;
  return 0.5 * (1 - std::cos(std::numbers::pi * (Time - Start + Rise) / Rise));
}
} // namespace

TSpectralDecay ComputeSpectralDecay(std::span<const float> Response, double Rate,
                                    const TSpectralDecaySettings& Settings) {
  CheckSettings(Settings);
  TSpectralDecay decay;
  decay.Picture = StartDecayPicture(Response, Rate, Settings.Grid);
  TDecayPicture& picture = decay.Picture;
  const double onset = static_cast<double>(picture.Onset);
  const double held = static_cast<double>(Response.size()) - onset;
  const double span = picture.SpanSeconds * Rate;
  const double range = Settings.RangeMs ? *Settings.RangeMs * Rate / 1000 : span / 2;
  const double rise = Settings.RiseMs ? *Settings.RiseMs * Rate / 1000 : range / 10;
  const double end = onset + std::min(held, std::max(span, 2 * range));
  if (onset + range >= end)
    throw EResponseInputError("The waterfall's range of " + Ms(range * 1000 / Rate) +
                              " reaches the response's end " + Ms(held * 1000 / Rate) +
                              " after its onset: choose a shorter --range.");
  decay.RangeMs = range * 1000 / Rate;
  decay.RiseMs = rise * 1000 / Rate;
  decay.EndMs = (end - onset) * 1000 / Rate;

  const int32_t slices = Settings.Slices;
  const double step = slices > 1 ? range / (slices - 1) : 0;
  // Four times the longest slice, and bins at most a hertz apart: close
  // enough to read between linearly within a few hundredths of a dB.
  const int32_t length =
      TransformLengthFor(std::max(4 * (end - onset + std::ceil(rise) + 1), Rate));
  const double binWidth = Rate / length;
  const auto last = static_cast<std::size_t>(end);
  picture.TimeMs.resize(static_cast<std::size_t>(slices));
  picture.Levels.assign(static_cast<std::size_t>(slices), TDoubleArray());
  TransformRows(
      slices, Settings.Grid.Threads, length,
      [&](int64_t k, std::span<float> Block) {
        const double start = onset + static_cast<double>(k) * step;
        const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(start - rise)));
        for (std::size_t n = first; n < last; ++n)
          Block[n - first] =
              static_cast<float>(Response[n] * RiseWeight(static_cast<double>(n), start, rise));
      },
      [&](int64_t k, std::span<const double> Power) {
        const double start = onset + static_cast<double>(k) * step;
        const double lowest = Rate / (end - start);
        TDoubleArray power(picture.FrequencyHz.size());
        PowerAtFrequencies(Power, binWidth, Settings.Smoothing, picture.FrequencyHz, power);
        TDoubleArray& levels = picture.Levels[static_cast<std::size_t>(k)];
        levels.resize(power.size());
        for (std::size_t i = 0; i < power.size(); ++i)
          levels[i] = picture.FrequencyHz[i] < lowest ? std::numeric_limits<double>::quiet_NaN()
                                                      : PowerToDB(power[i]);
        picture.TimeMs[static_cast<std::size_t>(k)] = (start - onset) * 1000 / Rate;
      });
  return decay;
}
