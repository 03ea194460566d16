#include "figures/MtfFigure.h"

#include <cstdio>

TBandModulations EveryModulationHz() {
  TBandModulations hz;
  for (std::vector<double>& band : hz)
    band.assign(kStiModulationHz.begin(), kStiModulationHz.end());
  return hz;
}

TPlotFigure MtfCurvesFigure(const TStiFigures& Figures, const TBandModulations& Hz) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = kMtfLowestHz;
  figure.XUpper = kMtfHighestHz;
  figure.YLower = 0;
  figure.YUpper = 1;
  figure.YStep = 0.2;
  for (std::size_t k = 0; k < Figures.Bands.size() && k < Hz.size(); ++k) {
    const TStiBand& band = Figures.Bands[k];
    const auto colour = static_cast<int32_t>(k);
    figure.Series.push_back({colour, TSeriesRole::srCurve, Hz[k], band.Mtf});
    char text[64];
    std::snprintf(text, sizeof text, "%s Hz: MTI %.3f", band.Label.c_str(), band.Mti);
    figure.Legend.push_back({text, colour, TSeriesRole::srCurve});
  }
  return figure;
}
