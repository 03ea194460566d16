// The waterfall view of "plot": one file's cumulative spectral decay with
// the defaults "waterfall" takes, stacked in a 3-D look.
#include "analysis/ResponseErrors.h"
#include "analysis/SpectralDecay.h"
#include "cli/CliErrors.h"
#include "cli/PlotViews.h"
#include "cli/SampleRefusal.h"
#include "figures/WaterfallFigure.h"

TPlotFigure WaterfallFigure(const TPlotRequest& Request) {
  if (Request.Files.size() != 1)
    throw EUsageError("--view waterfall draws one file, not " +
                      std::to_string(Request.Files.size()) + ": plot each on its own.");
  const std::string& file = Request.Files.front();
  const TChannelSamples samples = ReadFiniteChannel(file, Request.Channel);
  TSpectralDecaySettings settings;
  settings.Grid.From = Request.Shape.From;
  settings.Grid.To = Request.Shape.To;
  try {
    return WaterfallFigure(ComputeSpectralDecay(samples.Samples, samples.Rate, settings), file);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError("\"" + file + "\": " + error.what());
  }
}
