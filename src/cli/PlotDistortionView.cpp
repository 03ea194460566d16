// The distortion view of "plot": each harmonic in dB re H1 and the THD,
// against the fundamental frequency, from a result and its harmonic files.
#include <cmath>

#include "analysis/DistortionFigures.h"
#include "cli/CliErrors.h"
#include "cli/HarmonicResponseFiles.h"
#include "cli/PlotViews.h"
#include "figures/DistortionFigure.h"
#include "signal/NumberFormat.h"

TPlotFigure DistortionFigure(const TPlotRequest& Request) {
  std::vector<TDistortionFigures> curves;
  std::vector<TDistortionEntry> entries;
  curves.reserve(Request.Files.size());
  for (const std::string& file : Request.Files) {
    const THarmonicResponses responses = ReadHarmonicResponses(file);
    // The range of every sweep the excitation makes, unless narrowed.
    const TSweptRange swept = SweptRange(responses.SampleRate);
    const double start = Request.Shape.From.value_or(swept.Start);
    const double stop = std::min(Request.Shape.To.value_or(swept.Stop), swept.Stop);
    if (!(start > 0 && start < stop))
      throw EUsageError("--from " + FloatToStrGeneral(start, 6) + " ... --to " +
                        FloatToStrGeneral(stop, 6) +
                        " Hz holds no fundamental frequency: give 0 < --from < --to.");
    curves.push_back(DistortionCurves(responses, start, stop));
    entries.push_back(
        {Request.Files.size() > 1 ? file + ": " : std::string(), &curves.back(), start, stop});
  }
  return DistortionCurvesFigure(entries);
}
