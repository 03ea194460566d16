#include "figures/DistortionFigure.h"

#include <algorithm>
#include <cmath>

#include "analysis/DistortionSupport.h"
#include "figures/PlotRanges.h"
#include "signal/SweepParameters.h"

TSweptRange SweptRange(double Rate) {
  return {std::round(SweepStartFraction(Rate) * Rate * 1e6) / 1e6, Rate / 2};
}

TPlotFigure DistortionCurvesFigure(std::span<const TDistortionEntry> Entries) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = HUGE_VAL;
  figure.XUpper = 0;
  figure.YUnit = "dB";
  int32_t colour = 0;
  for (const TDistortionEntry& entry : Entries) {
    const TDistortionFigures& curves = *entry.Curves;
    figure.XLower = std::min(figure.XLower, entry.Start);
    figure.XUpper = std::max(figure.XUpper, entry.Stop);
    auto add = [&](const std::vector<double>& Values, const std::string& Name) {
      figure.Series.push_back({colour, TSeriesRole::srCurve, curves.Frequencies, Values});
      figure.Legend.push_back({entry.Prefix + Name, colour, TSeriesRole::srCurve});
      ++colour;
    };
    for (int k = 2; k <= curves.HighestOrder(); ++k)
      add(curves.HarmonicDb[static_cast<std::size_t>(k - 2)], "H" + std::to_string(k) + " re H1");
    add(curves.ThdDb, "THD re H1");
  }
  // What the data could not support is not drawn; the legend says why.
  uint8_t gaps = dgNone;
  for (const TDistortionEntry& entry : Entries)
    for (uint8_t gap : entry.Curves->Gaps)
      gaps |= gap;
  if (gaps != dgNone)
    figure.Legend.push_back(
        {"Not drawn: " + DistortionGapText(gaps), kNeutralColour, TSeriesRole::srLevel, true});
  const TValueRange r = DecibelRange(
      SeriesExtent(figure.Series, figure.XLower, figure.XUpper, -400).value_or(TValueRange{-60, 0}),
      120);
  figure.YLower = r.Lower;
  figure.YUpper = r.Upper;
  return figure;
}
