// The time, power, magnitude, phase and group-delay views of "plot".
#include "cli/PlotViews.h"

#include "cli/MicrophoneCalibrationOption.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "figures/PlotRanges.h"
#include "figures/ResponseFigure.h"
#include "signal/NumberFormat.h"

namespace {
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
  TResponseSettings settings = ShapeSettings(shape);
  TResponseView& view = settings.View;
  UseDrawingPoints(view);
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
    TChannelSamples samples = ReadCalibratedChannel(file, Request.Channel, Request.Calibration);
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
  std::vector<TFrequencyResponse> responses;
  for (const std::string& file : Request.Files) {
    const TChannelSamples samples =
        ReadCalibratedChannel(file, Request.Channel, Request.Calibration);
    responses.push_back(ResponseOf(samples.Samples, samples.Rate, settings, file));
    const TFrequencyResponse& response = responses.back();
    if (response.MinimumPhaseDeviationDB > kMinimumPhaseToleranceDB)
      std::cerr << "Warning: \"" << file
                << "\": the minimum-phase response keeps the magnitude only within "
                << FloatToStrGeneral(response.MinimumPhaseDeviationDB, 3)
                << " dB; gate or trim the response to shorten its cepstrum.\n";
  }
  std::vector<TNamedResponse> named;
  for (std::size_t i = 0; i < responses.size(); ++i)
    named.push_back({ResponseLegend(Request.Files[i], settings), &responses[i]});
  const TResponseQuantity quantity = Request.View == TPlotView::pvPhase ? TResponseQuantity::rqPhase
                                     : Request.View == TPlotView::pvGroupDelay
                                         ? TResponseQuantity::rqGroupDelay
                                         : TResponseQuantity::rqMagnitude;
  try {
    return ResponseCurvesFigure(named, quantity, settings.View.UnwrapPhase);
  } catch (const std::invalid_argument& error) {
    throw EUsageError(error.what());
  }
}
