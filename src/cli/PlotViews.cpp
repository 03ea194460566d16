// The time, power, magnitude, phase and group-delay views of "plot".
#include "cli/PlotViews.h"

#include "cli/MicrophoneCalibrationOption.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/ResponseAverageFiles.h"
#include "cli/SampleRefusal.h"
#include "figures/LevelHistogram.h"
#include "figures/PlotRanges.h"
#include "figures/ResponseFigure.h"
#include "figures/SampleReduction.h"
#include "signal/NumberFormat.h"

namespace {
std::string Describe(double Value) {
  return FloatToStrGeneral(Value, 6);
}

// Runs of samples per pixel column that a time view keeps of a long file:
// a run straddling a column's edge then moves its extremes by a quarter of
// a pixel at most.
constexpr int32_t kRunsPerColumn = 4;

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
  std::string rateFile;
  std::optional<TLevelHistogram> levels;
  if (figure.Power) levels.emplace();
  float peak = 0;
  for (std::size_t i = 0; i < Request.Files.size(); ++i) {
    const std::string& file = Request.Files[i];
    std::optional<TSampleReduction> reduction;
    const auto start = [&](const TChannelStream& Stream) {
      if (figure.SampleRate == 0) {
        figure.SampleRate = Stream.Rate;
        rateFile = file;
      } else if (Stream.Rate != figure.SampleRate) {
        throw ECommandError(TCommandErrorCode::ceUnusableFile,
                            "\"" + file + "\" runs at " + Describe(Stream.Rate) + " Hz, \"" +
                                rateFile + "\" at " + Describe(figure.SampleRate) +
                                " Hz: a time axis in samples needs one rate; convert the files to "
                                "one rate (sox FILE -r RATE OUT) or plot them apart.");
      }
      figure.XUpper = std::max(figure.XUpper, static_cast<double>(Stream.Frames));
      const int32_t runs = Request.Columns > 0 ? kRunsPerColumn * Request.Columns
                                               : std::numeric_limits<int32_t>::max() / 2;
      reduction.emplace(Stream.Frames, runs, figure.Power);
    };
    TFrame read = 0;
    const auto consume = [&](const float* Piece, int32_t Frames, std::size_t Stride) {
      RefuseBadPiece(file, Piece, Frames, Stride, read, Request.Channel);
      read += Frames;
      reduction->Add(Piece, static_cast<std::size_t>(Frames), Stride);
      if (levels) levels->Add(Piece, static_cast<std::size_t>(Frames), Stride);
    };
    if (Request.Calibration) {
      // The microphone is divided out of the whole response, then reduced.
      const TChannelSamples samples =
          ReadCalibratedChannel(file, Request.Channel, Request.Calibration);
      const auto frames = static_cast<TFrame>(samples.Samples.size());
      start({samples.Rate, frames});
      for (TFrame at = 0; at < frames; at += 1 << 16)
        consume(samples.Samples.data() + at,
                static_cast<int32_t>(std::min<TFrame>(1 << 16, frames - at)), 1);
    } else {
      StreamChannel(file, Request.Channel, start, consume);
    }
    peak = std::max(peak, reduction->Peak());
    figure.Samples.push_back(reduction->Take(static_cast<int32_t>(i)));
    figure.Legend.push_back({file, static_cast<int32_t>(i), TSeriesRole::srCurve});
  }
  if (figure.Power) {
    const double top = peak > 0 ? 20 * std::log10(static_cast<double>(peak)) : 0;
    // The quietest percent of the samples may lie below the range.
    const TValueRange r = DecibelRange({levels->Percentile(0.01), top}, 160);
    figure.YLower = r.Lower;
    figure.YUpper = r.Upper;
    figure.YUnit = "dB";
  } else {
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
    TChannelSamples samples = ReadCalibratedChannel(file, Request.Channel, Request.Calibration);
    // The levels scale with the samples, as "response --spl" scales them.
    if (const std::optional<TSplLevel> spl = SplLevelOf(file, Request.Spl)) {
      const auto factor = static_cast<float>(std::pow(10.0, spl->OffsetDB / 20));
      for (float& v : samples.Samples)
        v *= factor;
      std::cerr << "\"" << file << "\": " << spl->Note << '\n';
    }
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
  std::optional<TAveragedFiles> average;
  if (!Request.Average.empty()) {
    TResponseSettings averageSettings = settings;
    if (Request.Average != "vector") {
      if (Request.View != TPlotView::pvMagnitude)
        throw EUsageError("--average " + Request.Average +
                          " drops the phase, which this view draws: average with --average "
                          "vector, or draw --view magnitude.");
      averageSettings.View.Phase = TPhaseMode::pmNone;
    }
    average = AverageFiles(Request.Files, Request.Channel, Request.Calibration, averageSettings,
                           Request.Average);
    named.push_back({ResponseLegend(Request.Average + " average", averageSettings),
                     &average->Average.Response});
  }
  const TResponseQuantity quantity = Request.View == TPlotView::pvPhase ? TResponseQuantity::rqPhase
                                     : Request.View == TPlotView::pvGroupDelay
                                         ? TResponseQuantity::rqGroupDelay
                                         : TResponseQuantity::rqMagnitude;
  try {
    TPlotFigure figure = ResponseCurvesFigure(named, quantity, settings.View.UnwrapPhase);
    if (Request.Spl.Spl) figure.YUnit = "dB SPL";
    return figure;
  } catch (const std::invalid_argument& error) {
    throw EUsageError(error.what());
  }
}
