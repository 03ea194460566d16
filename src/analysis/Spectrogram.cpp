#include "analysis/Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "analysis/ResponseErrors.h"
#include "analysis/ResponseSpectrum.h"
#include "analysis/SpectrumPoints.h"
#include "signal/NumberFormat.h"

namespace {
std::string Ms(double Value) {
  return FloatToStrGeneral(Value, 6) + " ms";
}

void CheckSettings(const TSpectrogramSettings& Settings) {
  if (Settings.WindowMs && !(*Settings.WindowMs > 0 && std::isfinite(*Settings.WindowMs)))
    throw EResponseSettingsError("The spectrogram's window must be longer than 0 ms, not " +
                                 Ms(*Settings.WindowMs) + ".");
  if (Settings.RangeMs && !(*Settings.RangeMs >= 0 && std::isfinite(*Settings.RangeMs)))
    throw EResponseSettingsError("The spectrogram's range must be 0 ms or more, not " +
                                 Ms(*Settings.RangeMs) + ".");
  if (!(Settings.Overlap >= 0 && Settings.Overlap <= 0.99))
    throw EResponseSettingsError("The windows' overlap must be 0 to 99 %, not " +
                                 FloatToStrGeneral(Settings.Overlap * 100, 6) + " %.");
}
} // namespace

TSpectrogram ComputeSpectrogram(std::span<const float> Response, double Rate,
                                const TSpectrogramSettings& Settings) {
  CheckSettings(Settings);
  TSpectrogram result;
  result.Picture = StartDecayPicture(Response, Rate, Settings.Grid);
  TDecayPicture& picture = result.Picture;
  const double span = picture.SpanSeconds * Rate;
  const auto window = static_cast<int64_t>(
      std::max(32.0, std::round(Settings.WindowMs ? *Settings.WindowMs * Rate / 1000 : span / 12)));
  if (window > kLongestAnalysedResponse)
    throw EResponseSettingsError("The spectrogram's window of " + Ms(window * 1000.0 / Rate) +
                                 " is longer than a response may be: choose a shorter one.");
  const auto hop =
      std::max<int64_t>(1, std::llround(static_cast<double>(window) * (1 - Settings.Overlap)));
  const double range = Settings.RangeMs ? *Settings.RangeMs * Rate / 1000 : span;
  const int64_t frames = static_cast<int64_t>(std::floor(range / static_cast<double>(hop))) + 1;
  if (frames > kMostSpectrogramFrames)
    throw EResponseSettingsError("The spectrogram would have " + std::to_string(frames) +
                                 " frames, more than " + std::to_string(kMostSpectrogramFrames) +
                                 ": choose a longer window, less overlap or a "
                                 "shorter range.");
  result.WindowMs = static_cast<double>(window) * 1000 / Rate;
  result.HopMs = static_cast<double>(hop) * 1000 / Rate;
  result.RangeMs = range * 1000 / Rate;

  TDoubleArray hann(static_cast<std::size_t>(window));
  for (std::size_t n = 0; n < hann.size(); ++n) {
    const double s =
        std::sin(std::numbers::pi * (static_cast<double>(n) + 0.5) / static_cast<double>(window));
    hann[n] = s * s;
  }
  // Eight times the window, at least 4096 points: bins close enough to
  // read between linearly within a few hundredths of a dB.
  const int32_t length = TransformLengthFor(std::max(8.0 * static_cast<double>(window), 4096.0));
  const double binWidth = Rate / length;
  const auto size = static_cast<int64_t>(Response.size());
  picture.TimeMs.resize(static_cast<std::size_t>(frames));
  picture.Levels.assign(static_cast<std::size_t>(frames), TDoubleArray());
  TransformRows(
      frames, Settings.Grid.Threads, length,
      [&](int64_t m, std::span<float> Block) {
        const int64_t first = picture.Onset + m * hop - window / 2;
        for (int64_t n = std::max<int64_t>(first, 0); n < std::min(first + window, size); ++n)
          Block[static_cast<std::size_t>(n - first)] = static_cast<float>(
              Response[static_cast<std::size_t>(n)] * hann[static_cast<std::size_t>(n - first)]);
      },
      [&](int64_t m, std::span<const double> Power) {
        TDoubleArray& power = picture.Levels[static_cast<std::size_t>(m)];
        power.resize(picture.FrequencyHz.size());
        PowerAtFrequencies(Power, binWidth, TSmoothing{}, picture.FrequencyHz, power);
        picture.TimeMs[static_cast<std::size_t>(m)] = static_cast<double>(m * hop) * 1000 / Rate;
      });
  double peak = 0;
  for (const TDoubleArray& row : picture.Levels)
    for (const double p : row)
      peak = std::max(peak, p);
  for (TDoubleArray& row : picture.Levels)
    for (double& p : row)
      p = peak > 0 ? PowerToDB(p / peak) : -400;
  return result;
}
