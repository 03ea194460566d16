// The distortion view of "plot": each harmonic in dB re H1 and the THD,
// against the fundamental frequency, from a result and its harmonic files.
#include <cmath>

#include "analysis/DistortionFigures.h"
#include "cli/CliErrors.h"
#include "cli/HarmonicResponseFiles.h"
#include "cli/PlotRanges.h"
#include "cli/PlotViews.h"
#include "signal/NumberFormat.h"
#include "signal/SweepParameters.h"

TPlotFigure DistortionFigure(const TPlotRequest& Request) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = HUGE_VAL;
  figure.XUpper = 0;
  figure.YUnit = "dB";
  int32_t colour = 0;
  for (const std::string& file : Request.Files) {
    const THarmonicResponses responses = ReadHarmonicResponses(file);
    const double rate = responses.SampleRate;
    // The range of every sweep the excitation makes, unless narrowed.
    // (The sweep's start fraction is a float: 20 Hz to six digits.)
    const double start =
        Request.Shape.From.value_or(std::round(SweepStartFraction(rate) * rate * 1e6) / 1e6);
    const double stop = std::min(Request.Shape.To.value_or(rate / 2), rate / 2);
    if (!(start > 0 && start < stop))
      throw EUsageError("--from " + FloatToStrGeneral(start, 6) + " ... --to " +
                        FloatToStrGeneral(stop, 6) +
                        " Hz holds no fundamental frequency: give 0 < --from < --to.");
    const TDistortionFigures curves = DistortionCurves(responses, start, stop);
    figure.XLower = std::min(figure.XLower, start);
    figure.XUpper = std::max(figure.XUpper, stop);
    const std::string prefix = Request.Files.size() > 1 ? file + ": " : "";
    auto add = [&](const std::vector<double>& Values, const std::string& Name) {
      figure.Series.push_back({colour, TSeriesRole::srCurve, curves.Frequencies, Values});
      figure.Legend.push_back({prefix + Name, colour, TSeriesRole::srCurve});
      ++colour;
    };
    for (int k = 2; k <= curves.HighestOrder(); ++k)
      add(curves.HarmonicDb[static_cast<std::size_t>(k - 2)], "H" + std::to_string(k) + " re H1");
    add(curves.ThdDb, "THD re H1");
  }
  const TValueRange r = DecibelRange(
      SeriesExtent(figure.Series, figure.XLower, figure.XUpper, -400).value_or(TValueRange{-60, 0}),
      120);
  figure.YLower = r.Lower;
  figure.YUpper = r.Upper;
  return figure;
}
