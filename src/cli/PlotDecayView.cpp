// The decay view of "plot": how one band of each file decays, with what the
// room-acoustic figures were read from.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "analysis/RoomAcoustics.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/PlotViews.h"
#include "signal/NumberFormat.h"

namespace {
double Ms(double Seconds) {
  return 1000 * Seconds;
}

std::string Labels(TBandSet Set) {
  std::string text;
  for (const TOctaveBand& band : NominalBands(Set))
    text += (text.empty() ? "" : ", ") + band.Label;
  return text;
}

// "EDT 0.07 s, T20 0.19 s, T30 0.23 s", the figures the band supports.
std::string DecayTimes(const TBandFigures& Figures) {
  std::string text;
  const std::pair<const char*, const TRoomFigure*> times[] = {
      {"EDT", &Figures.Edt}, {"T20", &Figures.T20}, {"T30", &Figures.T30}};
  for (const auto& [name, figure] : times)
    if (figure->Value)
      text += std::string(text.empty() ? "" : ", ") + name + " " +
              FloatToStrGeneral(std::round(*figure->Value * 100) / 100, 4) + " s";
  return text.empty() ? "no decay time" : text;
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

TDecayBand DecayBandFrom(const std::string& Text) {
  if (Text == "broadband") return {0, Text};
  for (const auto& [set, fraction] :
       {std::pair{TBandSet::bsOctave, 1}, std::pair{TBandSet::bsThirdOctave, 3}})
    for (const TOctaveBand& band : NominalBands(set))
      if (band.Label == Text) return {fraction, Text};
  throw EUsageError("--band " + Text + " is no band: give broadband, an octave (" +
                    Labels(TBandSet::bsOctave) + ") or a third octave (" +
                    Labels(TBandSet::bsThirdOctave) + ").");
}

TPlotFigure DecayFigure(const TPlotRequest& Request) {
  const TDecayBand band = DecayBandFrom(Request.Band);
  TRoomAnalysisOptions options;
  options.Bands = band.Fraction == 0   ? TBandSet::bsBroadband
                  : band.Fraction == 1 ? TBandSet::bsOctave
                                       : TBandSet::bsThirdOctave;
  TPlotFigure figure;
  figure.XAxis = TPlotXAxis::xaMilliseconds;
  figure.XLower = 0;
  figure.XUpper = 0;
  figure.YUpper = 5;
  figure.YUnit = "dB";
  double lowest = -30;
  std::vector<std::pair<int32_t, double>> noise;
  for (std::size_t i = 0; i < Request.Files.size(); ++i) {
    const std::string& file = Request.Files[i];
    const TChannelSamples samples = ReadChannel(file, Request.Channel);
    TRoomAnalysis analysis;
    try {
      analysis = AnalyzeRoom(samples.Samples, samples.Rate, options);
    } catch (const std::invalid_argument& error) {
      throw ECommandError("\"" + file + "\": " + error.what());
    }
    const auto found =
        std::find_if(analysis.Bands.begin(), analysis.Bands.end(),
                     [&](const TBandFigures& b) { return b.Band.Label == band.Label; });
    if (found == analysis.Bands.end())
      throw ECommandError("\"" + file + "\": the " + band.Label +
                          " band cannot be analysed: its filter needs a higher sample rate or a "
                          "longer response; choose a lower band.");
    const auto colour = static_cast<int32_t>(i);
    figure.XUpper = std::max(figure.XUpper, AddBand(figure, colour, *found));
    const TBandDecay& d = found->Decay;
    if (d.NoiseDb) {
      noise.push_back({colour, *d.NoiseDb});
      lowest = std::min(lowest, *d.NoiseDb);
    }
    for (const float level : d.LevelDb)
      if (std::isfinite(level)) lowest = std::min(lowest, static_cast<double>(level));
    const std::string name = band.Fraction == 0 ? "broadband" : band.Label + " band";
    figure.Legend.push_back(
        {file + ", " + name + ": " + DecayTimes(*found), colour, TSeriesRole::srCurve});
    for (const std::string& warning : found->Warnings)
      std::cerr << "Warning: \"" << file << "\", " << name << ": " << warning << '\n';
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
