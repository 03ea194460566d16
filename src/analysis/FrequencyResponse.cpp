#include "analysis/FrequencyResponse.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "analysis/BinAverage.h"
#include "analysis/LogFrequencyAxis.h"
#include "analysis/PhaseTools.h"
#include "analysis/ResponseErrors.h"
#include "signal/NumberFormat.h"

namespace {
using TComplexArray = std::vector<std::complex<double>>;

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

// Where a point reads the spectrum: the nearest bin, or a band (bin units).
struct TBand {
  bool Narrow;
  double Centre, From, To;
};

TBand BandAt(const TResponseSpectrum& Spectrum, const TSmoothing& Smoothing, double Frequency) {
  const double width = Spectrum.BinWidth(), last = Spectrum.Bins() - 1;
  const double centre = Frequency / width;
  if (Smoothing.Mode == TSmoothingMode::smNone) return {true, centre, centre, centre};
  const TFrequencyBand band = SmoothingBand(Smoothing, Frequency);
  const double from = std::clamp(band.Low / width, 0.0, last);
  const double to = std::clamp(band.High / width, 0.0, last);
  return {to - from < 1, centre, from, to};
}

// The per-bin values a view reads and their running sums, built only for
// what the view asks for. Levels and complex responses follow the spectrum
// between bins through their slopes, from the exact per-bin derivatives
// d ln|H| / d omega and the group delay (dH / d omega = H (sigma - j tau));
// the power-weighted delays run linearly between bins.
class TViewValues {
public:
  TViewValues(const TResponseSpectrum& Spectrum, const TResponseView& View)
      : FSpectrum(Spectrum), FPowerSlope(PowerSlope(Spectrum)),
        FPower(Spectrum.Power, FPowerSlope) {
    const bool phase = View.Phase != TPhaseMode::pmNone;
    const bool delays = View.GroupDelay || (phase && View.UnwrapPhase);
    const bool own = View.Phase != TPhaseMode::pmMinimum;
    const bool minimum = NeedsMinimum(View.Phase);
    if (View.Smoothing.Mode == TSmoothingMode::smNone) return;
    if (phase && own) {
      FOwnSlope = ResponseSlope(Spectrum.Response, Spectrum.GroupDelay);
      FOwn.emplace(Spectrum.Response, FOwnSlope);
    }
    if (delays && own) {
      FOwnWeighted = Weighted(Spectrum.GroupDelay);
      FWeightedDelay.emplace(FOwnWeighted);
    }
    if (!minimum) return;
    const TMinimumPhase& m = *Spectrum.Minimum;
    if (phase) {
      FMinimumResponse.resize(Spectrum.Power.size());
      for (std::size_t k = 0; k < FMinimumResponse.size(); ++k)
        FMinimumResponse[k] = std::polar(std::sqrt(Spectrum.Power[k]), m.Phase[k]);
      FMinimumSlope = ResponseSlope(FMinimumResponse, m.GroupDelay);
      FMinimum.emplace(FMinimumResponse, FMinimumSlope);
    }
    if (delays) {
      FMinimumWeighted = Weighted(m.GroupDelay);
      FWeightedMinimumDelay.emplace(FMinimumWeighted);
    }
  }

  // The sums refer to the object's own arrays.
  TViewValues(const TViewValues&) = delete;
  TViewValues& operator=(const TViewValues&) = delete;

  double Power(const TBand& Band) const {
    return Band.Narrow ? FPower.Nearest(Band.Centre)
                       : std::max(0.0, FPower.Mean(Band.From, Band.To));
  }

  // The phase of Mode at Band; unwrapped where the nearest bin stands for the band.
  double Phase(TPhaseMode Mode, const TBand& Band) const {
    if (Band.Narrow) {
      const std::size_t k = Nearest(Band);
      const double own = FSpectrum.UnwrappedPhase[k];
      if (Mode == TPhaseMode::pmRaw) return own;
      const double minimum = FSpectrum.Minimum->Phase[k];
      return Mode == TPhaseMode::pmMinimum ? minimum : own - minimum;
    }
    if (Mode == TPhaseMode::pmRaw) return std::arg(FOwn->Mean(Band.From, Band.To));
    const double minimum = std::arg(FMinimum->Mean(Band.From, Band.To));
    if (Mode == TPhaseMode::pmMinimum) return minimum;
    return std::arg(FOwn->Mean(Band.From, Band.To)) - minimum;
  }

  // The group delay (samples) of Mode at Band.
  double GroupDelay(TPhaseMode Mode, const TBand& Band) const {
    if (Band.Narrow) {
      const std::size_t k = Nearest(Band);
      const double own = FSpectrum.GroupDelay[k];
      if (!NeedsMinimum(Mode)) return own;
      const double minimum = FSpectrum.Minimum->GroupDelay[k];
      return Mode == TPhaseMode::pmMinimum ? minimum : own - minimum;
    }
    const double power = FPower.Mean(Band.From, Band.To);
    if (power <= 0) return 0;
    if (Mode == TPhaseMode::pmMinimum)
      return FWeightedMinimumDelay->Mean(Band.From, Band.To) / power;
    const double own = FWeightedDelay->Mean(Band.From, Band.To);
    if (Mode != TPhaseMode::pmExcess) return own / power;
    return (own - FWeightedMinimumDelay->Mean(Band.From, Band.To)) / power;
  }

  // The unwrapped phase of the bin nearest the band's centre.
  double BinPhase(TPhaseMode Mode, const TBand& Band) const {
    return Phase(Mode, {true, Band.Centre, Band.Centre, Band.Centre});
  }

private:
  // d omega / d bin.
  double Radians() const { return 2 * std::numbers::pi / FSpectrum.TransformLength; }

  std::size_t Nearest(const TBand& Band) const {
    const double last = static_cast<double>(FSpectrum.Bins() - 1);
    return static_cast<std::size_t>(std::floor(std::clamp(Band.Centre, 0.0, last) + 0.5));
  }
  // d|H|^2 / d bin = 2 |H|^2 sigma d omega / d bin.
  TDoubleArray PowerSlope(const TResponseSpectrum& Spectrum) const {
    TDoubleArray slope(Spectrum.Power.size());
    for (std::size_t k = 0; k < slope.size(); ++k)
      slope[k] = 2 * Spectrum.Power[k] * Spectrum.LogMagnitudeSlope[k] * Radians();
    return slope;
  }
  // dH / d bin = H (sigma - j tau) d omega / d bin, for a response with the
  // magnitude of the spectrum and group delay Delay.
  TComplexArray ResponseSlope(const TComplexArray& Response, const TDoubleArray& Delay) const {
    TComplexArray slope(Response.size());
    for (std::size_t k = 0; k < slope.size(); ++k)
      slope[k] =
          Response[k] * std::complex<double>(FSpectrum.LogMagnitudeSlope[k], -Delay[k]) * Radians();
    return slope;
  }
  // tau_k |H_k|^2.
  TDoubleArray Weighted(const TDoubleArray& Delay) const {
    TDoubleArray weighted(Delay.size());
    for (std::size_t k = 0; k < Delay.size(); ++k)
      weighted[k] = Delay[k] * FSpectrum.Power[k];
    return weighted;
  }

  const TResponseSpectrum& FSpectrum;
  TDoubleArray FPowerSlope;
  TBinAverage<double> FPower;
  TComplexArray FOwnSlope, FMinimumResponse, FMinimumSlope;
  TDoubleArray FOwnWeighted, FMinimumWeighted;
  std::optional<TBinAverage<std::complex<double>>> FOwn, FMinimum;
  std::optional<TBinAverage<double>> FWeightedDelay, FWeightedMinimumDelay;
};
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
  result.RemovedDelay = Spectrum.RemovedDelay;
  result.PeakSample = Spectrum.PeakSample;
  result.TransformLength = Spectrum.TransformLength;
  if (Spectrum.Minimum && NeedsMinimum(View.Phase)) {
    result.MinimumPhaseLength = Spectrum.Minimum->TransformLength;
    result.MinimumPhaseDeviationDB = Spectrum.Minimum->MagnitudeDeviationDB;
  }

  const TViewValues values(Spectrum, View);
  const bool phase = View.Phase != TPhaseMode::pmNone;
  const bool delays = View.GroupDelay || (phase && View.UnwrapPhase);
  const std::size_t count = result.FrequencyHz.size();
  result.MagnitudeDB.resize(count);
  TDoubleArray radians(phase ? count : 0), seconds(delays ? count : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const TBand band = BandAt(Spectrum, View.Smoothing, result.FrequencyHz[i]);
    result.MagnitudeDB[i] = 10 * std::log10(values.Power(band) + 1e-40);
    if (delays) seconds[i] = values.GroupDelay(View.Phase, band) / Spectrum.Rate;
    if (!phase) continue;
    radians[i] = values.Phase(View.Phase, band);
    if (!View.UnwrapPhase) continue;
    // The nearest bin's phase is unwrapped already; a band's angle takes the
    // turn its neighbour predicts, the first one the turn of its own bin.
    if (band.Narrow) continue;
    if (i == 0) {
      radians[i] = NearestTurn(radians[i], values.BinPhase(View.Phase, band));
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
