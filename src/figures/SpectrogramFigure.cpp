#include "figures/SpectrogramFigure.h"

#include "signal/NumberFormat.h"

TPlotFigure SpectrogramFigure(const TSpectrogram& Spectrogram, const std::string& Legend) {
  const TDecayPicture& picture = Spectrogram.Picture;
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaFrequency;
  figure.XLower = picture.FrequencyHz.front();
  figure.XUpper = picture.FrequencyHz.back();
  figure.YUnit = "ms";
  // Each frame's cell reaches half a hop either side of its time.
  const double half = Spectrogram.HopMs / 2;
  figure.YLower = picture.TimeMs.front() - half;
  figure.YUpper = picture.TimeMs.back() + half;
  TPlotColourMap map;
  map.Columns = picture.FrequencyHz;
  map.Rows = picture.TimeMs;
  map.Levels = picture.Levels;
  map.Lower = -kSpectrogramDepth;
  map.Upper = 0;
  map.Step = 20;
  map.Unit = "dB";
  figure.ColourMap = std::move(map);
  figure.Legend.push_back({Legend + ": window " + FloatToStrGeneral(Spectrogram.WindowMs, 3) +
                               " ms, hop " + FloatToStrGeneral(Spectrogram.HopMs, 3) + " ms",
                           0, TSeriesRole::srCurve});
  return figure;
}
