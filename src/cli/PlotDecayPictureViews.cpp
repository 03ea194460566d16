// The waterfall and spectrogram views of "plot": one file's picture with
// the defaults "waterfall" and "spectrogram" take, drawn as the figures
// lay them out (a 3-D stack of slices, a colour map).
#include <functional>

#include "analysis/ResponseErrors.h"
#include "analysis/SpectralDecay.h"
#include "analysis/Spectrogram.h"
#include "cli/CliErrors.h"
#include "cli/PlotViews.h"
#include "cli/SampleRefusal.h"
#include "figures/SpectrogramFigure.h"
#include "figures/WaterfallFigure.h"

namespace {
// The one file of Request read and drawn by Draw(samples, name).
TPlotFigure
OneFileFigure(const TPlotRequest& Request, const std::string& View,
              const std::function<TPlotFigure(const TChannelSamples&, const std::string&)>& Draw) {
  if (Request.Files.size() != 1)
    throw EUsageError("--view " + View + " draws one file, not " +
                      std::to_string(Request.Files.size()) + ": plot each on its own.");
  const std::string& file = Request.Files.front();
  const TChannelSamples samples = ReadFiniteChannel(file, Request.Channel);
  try {
    return Draw(samples, file);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile, "\"" + file + "\": " + error.what());
  }
}

// Settings with the request's frequency range.
template <typename TSettings>
TSettings InRange(const TPlotRequest& Request) {
  TSettings settings;
  settings.Grid.From = Request.Shape.From;
  settings.Grid.To = Request.Shape.To;
  return settings;
}
} // namespace

TPlotFigure WaterfallFigure(const TPlotRequest& Request) {
  return OneFileFigure(
      Request, "waterfall", [&](const TChannelSamples& S, const std::string& Name) {
        const auto settings = InRange<TSpectralDecaySettings>(Request);
        return WaterfallFigure(ComputeSpectralDecay(S.Samples, S.Rate, settings), Name);
      });
}

TPlotFigure SpectrogramFigure(const TPlotRequest& Request) {
  return OneFileFigure(
      Request, "spectrogram", [&](const TChannelSamples& S, const std::string& Name) {
        const auto settings = InRange<TSpectrogramSettings>(Request);
        return SpectrogramFigure(ComputeSpectrogram(S.Samples, S.Rate, settings), Name);
      });
}
