#include "figures/ResponseFigure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "figures/PlotRanges.h"
#include "signal/NumberFormat.h"

namespace {
constexpr int32_t kSmoothedPointsPerOctave = 96;

std::string Describe(double Value) {
  return FloatToStrGeneral(Value, 6);
}

// The value range of each quantity.
void FitResponseRange(TPlotFigure& Figure, TResponseQuantity Quantity, bool Unwrapped) {
  // Levels from -300 dB up (a zero's -inf and the floor of silence left
  // out); degrees and milliseconds as they come (an unwrapped phase falls by
  // 360 degrees per kHz and millisecond of delay).
  const bool magnitude = Quantity == TResponseQuantity::rqMagnitude;
  const std::optional<TValueRange> extent =
      SeriesExtent(Figure.Series, Figure.XLower, Figure.XUpper, magnitude ? -300 : -HUGE_VAL);
  const TValueRange e = extent.value_or(TValueRange{-1, 1});
  if (Quantity == TResponseQuantity::rqMagnitude) {
    const TValueRange r = DecibelRange(e, 100);
    Figure.YLower = r.Lower;
    Figure.YUpper = r.Upper;
  } else if (Quantity == TResponseQuantity::rqPhase && !Unwrapped) {
    Figure.YLower = -180;
    Figure.YUpper = 180;
    Figure.YStep = 45;
  } else if (Quantity == TResponseQuantity::rqPhase) {
    Figure.YLower = 90 * std::floor(e.Lower / 90);
    Figure.YUpper = std::max(90 * std::ceil(e.Upper / 90), Figure.YLower + 90);
  } else {
    // Group delays leap at notches: the range holds 96 % of the points.
    std::vector<double> values;
    for (const TPlotSeries& series : Figure.Series)
      for (std::size_t i = 0; i < series.X.size(); ++i)
        if (series.X[i] >= Figure.XLower && series.X[i] <= Figure.XUpper)
          values.push_back(series.Values[i]);
    const double low = Percentile(values, 0.02), high = Percentile(values, 0.98);
    const double margin = std::max(0.1 * (high - low), 0.05);
    Figure.YLower = low - margin;
    Figure.YUpper = high + margin;
  }
}
} // namespace

void UseDrawingPoints(TResponseView& View) {
  if (View.Smoothing.Mode == TSmoothingMode::smNone) {
    View.Points = TFrequencyPoints::fpBins;
  } else {
    View.Points = TFrequencyPoints::fpLogarithmic;
    View.PointsPerOctave = kSmoothedPointsPerOctave;
  }
}

std::string ResponseLegend(const std::string& Name, const TResponseSettings& Settings) {
  std::string text = Name;
  if (Settings.View.Smoothing.Mode != TSmoothingMode::smNone)
    text += ", " + SmoothingDescription(Settings.View.Smoothing);
  // What is drawn: the phase or its group delay, of which response, and
  // whether the delay to the peak is taken off.
  const bool groupDelay = Settings.View.GroupDelay;
  if (Settings.View.Phase == TPhaseMode::pmMinimum)
    text += groupDelay ? ", minimum-phase group delay" : ", minimum phase";
  if (Settings.View.Phase == TPhaseMode::pmExcess)
    text += groupDelay ? ", excess group delay" : ", excess phase";
  if (Settings.Delay.Mode != TDelayMode::dmNone && Settings.View.Phase != TPhaseMode::pmNone)
    text += ", delay removed";
  if (Settings.Gate)
    text += ", gated " + Describe(Settings.Gate->StartMs) + " ms + " +
            Describe(Settings.Gate->LengthMs) + " ms";
  return text;
}

TPlotFigure ResponseCurvesFigure(std::span<const TNamedResponse> Responses,
                                 TResponseQuantity Quantity, bool Unwrapped) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = HUGE_VAL;
  figure.XUpper = 0;
  std::vector<double> gateLimits;
  for (std::size_t i = 0; i < Responses.size(); ++i) {
    const TFrequencyResponse& response = *Responses[i].Response;
    const auto colour = static_cast<int32_t>(i);
    TPlotSeries series{colour, TSeriesRole::srCurve, response.FrequencyHz, {}};
    switch (Quantity) {
    case TResponseQuantity::rqPhase:
      series.Values = response.PhaseDeg;
      break;
    case TResponseQuantity::rqGroupDelay:
      series.Values = response.GroupDelayMs;
      break;
    case TResponseQuantity::rqMagnitude:
      series.Values = response.MagnitudeDB;
      break;
    }
    // The logarithmic axis starts where asked, or at the first point above 0 Hz.
    const auto positive =
        std::find_if(series.X.begin(), series.X.end(), [](double f) { return f > 0; });
    const double from = response.From > 0            ? response.From
                        : positive != series.X.end() ? *positive
                                                     : HUGE_VAL;
    figure.XLower = std::min(figure.XLower, from);
    figure.XUpper = std::max(figure.XUpper, response.To);
    if (response.GateLowestFrequency > 0) gateLimits.push_back(response.GateLowestFrequency);
    figure.Series.push_back(std::move(series));
    figure.Legend.push_back({Responses[i].Legend, colour, TSeriesRole::srCurve});
  }
  if (!(figure.XLower < figure.XUpper))
    throw std::invalid_argument("The range " + Describe(figure.XLower) + " ... " +
                                Describe(figure.XUpper) +
                                " Hz holds no frequency to plot: widen --from and --to.");
  figure.YUnit = Quantity == TResponseQuantity::rqMagnitude ? "dB"
                 : Quantity == TResponseQuantity::rqPhase   ? "°"
                                                            : "ms";
  FitResponseRange(figure, Quantity, Unwrapped);
  // The gate's lowest frequency, marked where the curve starts to mean something.
  std::sort(gateLimits.begin(), gateLimits.end());
  gateLimits.erase(std::unique(gateLimits.begin(), gateLimits.end()), gateLimits.end());
  for (const double f : gateLimits)
    if (f > figure.XLower && f < figure.XUpper) {
      figure.Series.push_back(
          {kNeutralColour, TSeriesRole::srLevel, {f, f}, {figure.YLower, figure.YUpper}});
      figure.Legend.push_back(
          {"the gate holds from " + Describe(f) + " Hz up", kNeutralColour, TSeriesRole::srLevel});
    }
  return figure;
}
