#include "figures/WaterfallFigure.h"

#include <algorithm>
#include <cmath>

#include "figures/HiddenLines.h"
#include "signal/NumberFormat.h"

TPlotFigure WaterfallFigure(const TSpectralDecay& Decay, const std::string& Legend) {
  const TDecayPicture& picture = Decay.Picture;
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.YUnit = "dB";
  double top = -400;
  for (const TDoubleArray& row : picture.Levels)
    for (const double level : row)
      if (std::isfinite(level)) top = std::max(top, level);
  top = std::ceil(top / 10) * 10;
  const double floor = top - kWaterfallDepth;
  const std::size_t slices = picture.Levels.size();
  const double back = slices > 1 ? 1.0 / static_cast<double>(slices - 1) : 0;
  const double lift = kWaterfallDepth * kWaterfallRiseShare * back;
  const double shift = std::exp2(kWaterfallShiftOctaves * back);
  const double lowest = picture.FrequencyHz.front();
  const double highest = picture.FrequencyHz.back() * std::exp2(kWaterfallShiftOctaves);
  figure.XLower = lowest;
  figure.XUpper = highest;
  figure.YLower = floor;
  figure.YUpper = top + kWaterfallDepth * kWaterfallRiseShare;
  figure.YStep = 10;
  // The horizon runs in octaves, as the axis draws them.
  THorizon horizon(std::log2(lowest), std::log2(highest));
  std::vector<double> x, values, shownX, shownValues;
  for (std::size_t k = 0; k < slices; ++k) {
    const double scale = std::pow(shift, static_cast<double>(k));
    x.clear();
    values.clear();
    for (std::size_t j = 0; j < picture.FrequencyHz.size(); ++j) {
      x.push_back(std::log2(picture.FrequencyHz[j] * scale));
      const double level = picture.Levels[k][j];
      values.push_back(std::isfinite(level) ? std::max(level, floor) + lift * static_cast<double>(k)
                                            : level);
    }
    horizon.Clip(x, values, shownX, shownValues);
    TPlotSeries series{0, TSeriesRole::srCurve, {}, {}};
    for (std::size_t i = 0; i < shownX.size(); ++i) {
      series.X.push_back(std::exp2(shownX[i]));
      series.Values.push_back(shownValues[i]);
    }
    if (!series.X.empty()) figure.Series.push_back(std::move(series));
  }
  figure.Legend.push_back({Legend + ": " + std::to_string(slices) + " slices, 0 to " +
                               FloatToStrGeneral(Decay.RangeMs, 3) + " ms, rise " +
                               FloatToStrGeneral(Decay.RiseMs, 3) + " ms",
                           0, TSeriesRole::srCurve});
  figure.Legend.push_back({"Later slices lie up and to the right; levels as at the front axes",
                           kNeutralColour, TSeriesRole::srCompanion, true});
  return figure;
}
