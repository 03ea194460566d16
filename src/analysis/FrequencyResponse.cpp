#include "analysis/FrequencyResponse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "analysis/LogFrequencyAxis.h"
#include "analysis/ParallelFor.h"
#include "analysis/PhaseTools.h"
#include "analysis/ResponseErrors.h"
#include "analysis/ResponseViewValues.h"
#include "signal/NumberFormat.h"

namespace {
std::string Hz(double Value) {
  return FloatToStrGeneral(Value, 8) + " Hz";
}

bool NeedsMinimum(TPhaseMode Phase) {
  return Phase == TPhaseMode::pmMinimum || Phase == TPhaseMode::pmExcess;
}

struct TRange {
  double From, To;
};

TRange ResolvedRange(const TResponseSpectrum& Spectrum, const TResponseView& View) {
  const double nyquist = Spectrum.Rate / 2;
  const bool logarithmic = View.Points == TFrequencyPoints::fpLogarithmic;
  TRange range{View.From.value_or(std::min(
                   nyquist, std::max(kDefaultLowestFrequency, Spectrum.GateLowestFrequency))),
               View.To.value_or(nyquist)};
  if (!std::isfinite(range.From) || !std::isfinite(range.To) || range.From < 0 ||
      range.To > nyquist * (1 + 1e-12))
    throw EResponseSettingsError("The range " + Hz(range.From) + " to " + Hz(range.To) +
                                 " leaves 0 to " + Hz(nyquist) +
                                 " (half the rate): choose limits inside it.");
  if (range.To < range.From)
    throw EResponseSettingsError("The range starts at " + Hz(range.From) + ", above its end at " +
                                 Hz(range.To) + ": give a lower start or a higher end.");
  if (logarithmic && range.From == 0)
    throw EResponseSettingsError(
        "A logarithmic axis cannot start at 0 Hz: give a start above 0 Hz, or ask for the bins.");
  range.To = std::min(range.To, nyquist);
  return range;
}

TDoubleArray PointsOf(const TResponseSpectrum& Spectrum, const TResponseView& View,
                      const TRange& Range) {
  if (View.Points == TFrequencyPoints::fpLogarithmic) {
    if (View.PointsPerOctave < 1 || View.PointsPerOctave > kMostPointsPerOctave)
      throw EResponseSettingsError(std::to_string(View.PointsPerOctave) +
                                   " points per octave: give 1 to " +
                                   std::to_string(kMostPointsPerOctave) + ".");
    const double points = std::log2(Range.To / Range.From) * View.PointsPerOctave;
    if (points > kMostLogarithmicPoints)
      throw EResponseSettingsError(
          "From " + Hz(Range.From) + " to " + Hz(Range.To) + " at " +
          std::to_string(View.PointsPerOctave) + " points per octave is " +
          FloatToStrGeneral(points, 3) + " points, more than the " +
          FloatToStrGeneral(kMostLogarithmicPoints, 6) +
          " an axis holds: start higher, or give fewer points per octave.");
    return LogFrequencyAxis(Range.From, Range.To, View.PointsPerOctave);
  }
  TDoubleArray points;
  const double width = Spectrum.BinWidth();
  const auto first = static_cast<int32_t>(std::ceil(Range.From / width - 1e-9));
  const auto last =
      std::min(Spectrum.Bins() - 1, static_cast<int32_t>(std::floor(Range.To / width + 1e-9)));
  for (int32_t k = first; k <= last; ++k)
    points.push_back(k * width);
  return points;
}

} // namespace

TFrequencyResponse EvaluateResponse(const TResponseSpectrum& Spectrum, const TResponseView& View) {
  CheckSmoothing(View.Smoothing);
  if (NeedsMinimum(View.Phase) && !Spectrum.Minimum)
    throw EResponseSettingsError("A minimum or excess phase needs the minimum-phase response: "
                                 "prepare the spectrum with MinimumPhase set.");
  const TRange range = ResolvedRange(Spectrum, View);
  TFrequencyResponse result;
  result.FrequencyHz = PointsOf(Spectrum, View, range);
  result.From = range.From;
  result.To = range.To;
  result.GateLowestFrequency = Spectrum.GateLowestFrequency;
  result.GateStartMs = Spectrum.GateStartMs;
  result.GateCoveredMs = Spectrum.GateCoveredMs;
  result.RemovedDelay = Spectrum.RemovedDelay;
  result.PeakSample = Spectrum.PeakSample;
  result.TransformLength = Spectrum.TransformLength;
  if (Spectrum.Minimum && NeedsMinimum(View.Phase)) {
    result.MinimumPhaseLength = Spectrum.Minimum->TransformLength;
    result.MinimumPhaseDeviationDB = Spectrum.Minimum->MagnitudeDeviationDB;
  }

  const bool phase = View.Phase != TPhaseMode::pmNone;
  const bool delays = View.GroupDelay || (phase && View.UnwrapPhase);
  const std::size_t count = result.FrequencyHz.size();
  std::vector<TViewBand> bands(count);
  for (std::size_t i = 0; i < count; ++i)
    bands[i] = ViewBandAt(Spectrum, View.Smoothing, result.FrequencyHz[i]);
  const TViewValues values(Spectrum, View, bands);
  result.MagnitudeDB.resize(count);
  TDoubleArray radians(phase ? count : 0), seconds(delays ? count : 0);
  // Points evaluated directly take a pass over the response each: spread
  // them over the cores; means over bins are too cheap for threads.
  const bool direct = std::any_of(bands.begin(), bands.end(),
                                  [](const TViewBand& b) { return b.Kind == TViewBand::bkDirect; });
  ParallelFor(static_cast<int64_t>(count), direct ? 0 : 1, [&](int64_t Index) {
    const auto i = static_cast<std::size_t>(Index);
    const TViewValues::TPoint point = values.At(View.Phase, bands[i], phase, delays);
    result.MagnitudeDB[i] = 10 * std::log10(point.Power + 1e-40);
    if (delays) seconds[i] = point.GroupDelay / Spectrum.Rate;
    if (phase) radians[i] = point.Phase;
  });
  // A bin's phase is unwrapped already; any other takes the turn its
  // neighbour predicts, the first one the turn of its nearest bin.
  for (std::size_t i = 0; phase && View.UnwrapPhase && i < count; ++i) {
    if (bands[i].Kind == TViewBand::bkBin) continue;
    if (i == 0) {
      radians[i] = NearestTurn(radians[i], values.BinPhase(View.Phase, bands[i]));
    } else {
      const TDoubleArray& hz = result.FrequencyHz;
      radians[i] = NearestTurn(radians[i], PhaseByGroupDelay(radians[i - 1], hz[i - 1],
                                                             seconds[i - 1], hz[i], seconds[i]));
    }
  }
  if (phase) {
    result.PhaseDeg.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      result.PhaseDeg[i] =
          (View.UnwrapPhase ? radians[i] : WrapPhase(radians[i])) * 180 / std::numbers::pi;
  }
  if (View.GroupDelay) {
    result.GroupDelayMs.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      result.GroupDelayMs[i] = seconds[i] * 1000;
  }
  return result;
}

TFrequencyResponse ComputeFrequencyResponse(std::span<const float> Response, double Rate,
                                            const TResponseSettings& Settings) {
  TSpectrumSettings spectrum{Settings.Gate, Settings.Delay, NeedsMinimum(Settings.View.Phase)};
  return EvaluateResponse(PrepareResponseSpectrum(Response, Rate, spectrum), Settings.View);
}
