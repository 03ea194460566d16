// The time, power, magnitude, phase and group-delay views of "plot".
#include "cli/PlotViews.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/PlotRanges.h"
#include "signal/NumberFormat.h"

namespace {
constexpr int32_t kSmoothedPointsPerOctave = 96;

std::string Describe(double Value) {
  return FloatToStrGeneral(Value, 6);
}

// Whole samples: the levels of the power view, past the silent ones.
std::vector<double> SampleLevels(const std::vector<TPlotSamples>& Channels) {
  std::vector<double> levels;
  for (const TPlotSamples& channel : Channels)
    for (const float x : channel.Samples)
      if (x != 0) levels.push_back(20 * std::log10(std::fabs(static_cast<double>(x))));
  return levels;
}

TResponseSettings ViewSettings(const TPlotRequest& Request) {
  const TResponseShapeOptions& shape = Request.Shape;
  TResponseSettings settings;
  TResponseView& view = settings.View;
  view.Smoothing = SmoothingFrom(shape.Smooth);
  settings.Gate = GateFrom(shape);
  settings.Delay = DelayFrom(shape.Delay);
  view.From = shape.From;
  view.To = shape.To;
  // Unsmoothed, every bin, as the window's magnitude view draws them; a
  // smoothed curve needs no more than two points across its narrowest band.
  if (view.Smoothing.Mode == TSmoothingMode::smNone)
    view.Points = TFrequencyPoints::fpBins;
  else
    view.PointsPerOctave = kSmoothedPointsPerOctave;
  view.UnwrapPhase = shape.Unwrap;
  switch (Request.View) {
  case TPlotView::pvPhase:
    view.Phase = shape.Phase.empty() ? TPhaseMode::pmRaw : PhaseFrom(shape.Phase);
    if (view.Phase == TPhaseMode::pmNone)
      throw EUsageError("--view phase draws a phase: give --phase raw, minimum or excess.");
    break;
  case TPlotView::pvGroupDelay:
    // Without --phase, the group delay of the response itself.
    view.Phase = shape.Phase.empty() ? TPhaseMode::pmNone : PhaseFrom(shape.Phase);
    view.GroupDelay = true;
    break;
  default:
    break;
  }
  return settings;
}

std::string CurveLegend(const std::string& File, const TResponseSettings& Settings) {
  std::string text = File;
  if (Settings.View.Smoothing.Mode != TSmoothingMode::smNone)
    text += ", " + SmoothingDescription(Settings.View.Smoothing);
  if (Settings.View.Phase == TPhaseMode::pmMinimum) text += ", minimum phase";
  if (Settings.View.Phase == TPhaseMode::pmExcess) text += ", excess phase";
  if (Settings.Gate)
    text += ", gated " + Describe(Settings.Gate->StartMs) + " ms + " +
            Describe(Settings.Gate->LengthMs) + " ms";
  return text;
}

// The value range of each response view.
void FitResponseRange(TPlotFigure& Figure, TPlotView View, bool Unwrapped) {
  const std::optional<TValueRange> extent =
      SeriesExtent(Figure.Series, Figure.XLower, Figure.XUpper, -300);
  const TValueRange e = extent.value_or(TValueRange{-1, 1});
  if (View == TPlotView::pvMagnitude) {
    const TValueRange r = DecibelRange(e, 100);
    Figure.YLower = r.Lower;
    Figure.YUpper = r.Upper;
  } else if (View == TPlotView::pvPhase && !Unwrapped) {
    Figure.YLower = -180;
    Figure.YUpper = 180;
    Figure.YStep = 45;
  } else if (View == TPlotView::pvPhase) {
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

TPlotFigure TimeFigure(const TPlotRequest& Request) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaSamples;
  figure.Power = Request.View == TPlotView::pvPower;
  figure.XLower = 0;
  figure.XUpper = 1;
  double rate = 0;
  std::string rateFile;
  for (std::size_t i = 0; i < Request.Files.size(); ++i) {
    const std::string& file = Request.Files[i];
    TChannelSamples samples = ReadChannel(file, Request.Channel);
    if (rate == 0) {
      rate = samples.Rate;
      rateFile = file;
    } else if (samples.Rate != rate) {
      throw ECommandError("\"" + file + "\" runs at " + Describe(samples.Rate) + " Hz, \"" +
                          rateFile + "\" at " + Describe(rate) +
                          " Hz: a time axis in samples needs one rate; convert the files to "
                          "one rate (sox FILE -r RATE OUT) or plot them apart.");
    }
    figure.XUpper = std::max(figure.XUpper, static_cast<double>(samples.Samples.size()));
    figure.Samples.push_back({static_cast<int32_t>(i), std::move(samples.Samples)});
    figure.Legend.push_back({file, static_cast<int32_t>(i), TSeriesRole::srCurve});
  }
  if (figure.Power) {
    const std::vector<double> levels = SampleLevels(figure.Samples);
    const double peak = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // The quietest percent of the samples may lie below the range.
    const TValueRange r = DecibelRange({Percentile(levels, 0.01), peak}, 160);
    figure.YLower = r.Lower;
    figure.YUpper = r.Upper;
    figure.YUnit = "dB";
  } else {
    double peak = 0;
    for (const TPlotSamples& channel : figure.Samples)
      for (const float x : channel.Samples)
        peak = std::max(peak, std::fabs(static_cast<double>(x)));
    figure.YUpper = peak > 0 ? 1.1 * peak : 1;
    figure.YLower = -figure.YUpper;
    figure.YUnit = " ";
  }
  return figure;
}

TPlotFigure ResponseFigure(const TPlotRequest& Request) {
  const TResponseSettings settings = ViewSettings(Request);
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = HUGE_VAL;
  figure.XUpper = 0;
  std::vector<double> gateLimits;
  for (std::size_t i = 0; i < Request.Files.size(); ++i) {
    const std::string& file = Request.Files[i];
    const TChannelSamples samples = ReadChannel(file, Request.Channel);
    const TFrequencyResponse response = ResponseOf(samples.Samples, samples.Rate, settings, file);
    if (response.MinimumPhaseDeviationDB > kMinimumPhaseToleranceDB)
      std::cerr << "Warning: \"" << file
                << "\": the minimum-phase response keeps the magnitude only within "
                << FloatToStrGeneral(response.MinimumPhaseDeviationDB, 3)
                << " dB; gate or trim the response to shorten its cepstrum.\n";
    const auto colour = static_cast<int32_t>(i);
    TPlotSeries series{colour, TSeriesRole::srCurve, response.FrequencyHz, {}};
    switch (Request.View) {
    case TPlotView::pvPhase:
      series.Values = response.PhaseDeg;
      break;
    case TPlotView::pvGroupDelay:
      series.Values = response.GroupDelayMs;
      break;
    default:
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
    figure.Legend.push_back({CurveLegend(file, settings), colour, TSeriesRole::srCurve});
  }
  if (!(figure.XLower < figure.XUpper))
    throw EUsageError("The range " + Describe(figure.XLower) + " ... " + Describe(figure.XUpper) +
                      " Hz holds no frequency to plot: widen --from and --to.");
  figure.YUnit = Request.View == TPlotView::pvMagnitude ? "dB"
                 : Request.View == TPlotView::pvPhase   ? "°"
                                                        : "ms";
  FitResponseRange(figure, Request.View, settings.View.UnwrapPhase);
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
