#include "figures/DecayFigure.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "signal/NumberFormat.h"

namespace {
double Ms(double Seconds) {
  return 1000 * Seconds;
}

void AddLine(TPlotFigure& Figure, int32_t Colour, TSeriesRole Role, double X1, double V1, double X2,
             double V2) {
  Figure.Series.push_back({Colour, Role, {X1, X2}, {V1, V2}});
}

// The band's curves in milliseconds from its time zero; the end of its
// smoothed energy in ms.
double AddBand(TPlotFigure& Figure, int32_t Colour, const TBandFigures& Band) {
  const TBandDecay& d = Band.Decay;
  TPlotSeries envelope{Colour, TSeriesRole::srCompanion, {}, {}};
  for (std::size_t i = 0; i < d.EnvelopeDb.size(); ++i) {
    envelope.X.push_back(Ms((static_cast<double>(i) + 0.5) * d.IntervalS));
    envelope.Values.push_back(d.EnvelopeDb[i]);
  }
  const double end = Ms(static_cast<double>(d.EnvelopeDb.size()) * d.IntervalS);
  Figure.Series.push_back(std::move(envelope));
  TPlotSeries curve{Colour, TSeriesRole::srCurve, {}, {}};
  for (std::size_t i = 0; i < d.LevelDb.size(); ++i) {
    curve.X.push_back(Ms(static_cast<double>(i) * d.StepS));
    curve.Values.push_back(d.LevelDb[i]);
  }
  Figure.Series.push_back(std::move(curve));
  for (const auto& line : {Band.EdtLine, Band.T20Line, Band.T30Line})
    if (line)
      AddLine(Figure, Colour, TSeriesRole::srFit, Ms(line->StartS), line->StartDb, Ms(line->EndS),
              line->EndDb);
  if (d.LateDecay && d.CrossingS)
    AddLine(Figure, Colour, TSeriesRole::srLevel, 0, d.LateDecay->LevelDb(0), Ms(*d.CrossingS),
            d.LateDecay->LevelDb(*d.CrossingS));
  return end;
}
} // namespace

std::string DecayTimesText(const TBandFigures& Band) {
  std::string text;
  const std::pair<const char*, const TRoomFigure*> times[] = {
      {"EDT", &Band.Edt}, {"T20", &Band.T20}, {"T30", &Band.T30}};
  for (const auto& [name, figure] : times)
    if (figure->Value)
      text += std::string(text.empty() ? "" : ", ") + name + " " +
              FloatToStrGeneral(std::round(*figure->Value * 100) / 100, 4) + " s";
  return text.empty() ? "no decay time" : text;
}

TPlotFigure DecayCurvesFigure(std::span<const TDecayEntry> Bands) {
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaMilliseconds;
  figure.XLower = 0;
  figure.XUpper = 0;
  figure.YUpper = 5;
  figure.YUnit = "dB";
  double lowest = -30;
  std::vector<std::pair<int32_t, double>> noise;
  for (std::size_t i = 0; i < Bands.size(); ++i) {
    const TBandFigures& band = *Bands[i].Band;
    const auto colour = static_cast<int32_t>(i);
    figure.XUpper = std::max(figure.XUpper, AddBand(figure, colour, band));
    const TBandDecay& d = band.Decay;
    if (d.NoiseDb) {
      noise.push_back({colour, *d.NoiseDb});
      lowest = std::min(lowest, *d.NoiseDb);
    }
    for (const float level : d.LevelDb)
      if (std::isfinite(level)) lowest = std::min(lowest, static_cast<double>(level));
    figure.Legend.push_back({Bands[i].Legend, colour, TSeriesRole::srCurve});
  }
  if (!(figure.XUpper > 0)) figure.XUpper = 1;
  for (const auto& [colour, level] : noise)
    AddLine(figure, colour, TSeriesRole::srLevel, 0, level, figure.XUpper, level);
  figure.YLower = std::clamp(10 * std::floor((lowest - 10) / 10), -150.0, -30.0);
  figure.Legend.push_back({"decay curve (Schroeder)", kNeutralColour, TSeriesRole::srCurve});
  figure.Legend.push_back({"smoothed energy", kNeutralColour, TSeriesRole::srCompanion});
  figure.Legend.push_back({"regression lines", kNeutralColour, TSeriesRole::srFit});
  figure.Legend.push_back({"noise level, late decay", kNeutralColour, TSeriesRole::srLevel});
  return figure;
}
