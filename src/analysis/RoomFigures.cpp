#include "analysis/RoomFigures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/DecayCurve.h"
#include "analysis/FigureValidity.h"
#include "analysis/LundebyNoise.h"

namespace {
constexpr const char* kNoDecay = "no decay above the noise (noise only)";
constexpr const char* kShortDecay = "the decay is shorter than its regression range";
constexpr const char* kNoEnergy = "too little energy above the noise";
constexpr const char* kUnsettled =
    "where the decay meets the noise did not settle (Lundeby's iteration kept moving it): the "
    "band's envelope is too uneven to place it, and its figures would be guesses";
constexpr const char* kNoNoise = "no noise to compare with (the response ends in digital silence)";

double Decibels(double Ratio) {
  return 10 * std::log10(Ratio);
}

// Lundeby's first smoothing: three periods of the mid-band frequency, held
// within the 10 ... 50 ms the method asks for; 10 ms for the broadband
// response. Later passes may go down to one period (or 1 ms). Neither is
// shorter than 1 / B, over which a band's envelope keeps its fluctuations:
// shorter intervals in a low third octave (1 / B = 137 ms at 31.5 Hz) leave
// dips of 10 dB and more, which end the late fit's range after an interval
// or two and keep the crossing from settling.
double Bandwidth(const TOctaveBand& Band) {
  return Band.UpperHz - Band.LowerHz;
}
double InitialInterval(const TOctaveBand& Band) {
  if (Band.Broadband()) return 0.01;
  return std::max(std::clamp(3 / Band.CenterHz, 0.01, 0.05), 1 / Bandwidth(Band));
}
double MinInterval(const TOctaveBand& Band) {
  if (Band.Broadband()) return 0.001;
  return std::max({0.001, 1 / Band.CenterHz, 1 / Bandwidth(Band)});
}

// A decay time, its line, and the reason when either is missing.
void DecayTime(const TDecayCurve& Curve, const TDecayRange& Range, double InrDb,
               TRoomFigure& Figure, std::optional<TRegressionLine>& Line) {
  if (const auto shortfall = InrShortfall(Range, InrDb)) {
    Figure = TRoomFigure::None(*shortfall);
    return;
  }
  Line = FitDecayRange(Curve, Range.UpperDb, Range.LowerDb);
  if (!Line || !(Line->DecayTimeS() > 0)) {
    Line.reset();
    Figure = TRoomFigure::None(kShortDecay);
    return;
  }
  Figure = TRoomFigure::Of(Line->DecayTimeS());
}

std::vector<float> CurvePoints(const TDecayCurve& Curve, TFrame Step) {
  std::vector<float> points;
  for (TFrame n = 0; n <= Curve.Crossing(); n += Step)
    points.push_back(static_cast<float>(Curve.LevelDb(n)));
  return points;
}

void DrawingOfNoise(const TLundebyNoise& Noise, double Rate, TBandDecay& Decay) {
  Decay.IntervalS = static_cast<double>(Noise.Interval) / Rate;
  for (const double mean : Noise.Smoothed)
    Decay.EnvelopeDb.push_back(
        static_cast<float>(mean > 0 ? Decibels(mean / Decay.PeakEnergy) : -HUGE_VAL));
  if (Noise.NoiseEnergy > 0) Decay.NoiseDb = Decibels(Noise.NoiseEnergy / Decay.PeakEnergy);
}

// C50, C80, D50 and Ts. The early energy also counts what the band filter
// has spread before time zero; times there are negative.
void EarlyEnergyFigures(const TBandSignal& Signal, const TLundebyNoise& Noise,
                        const TDecayCurve& Curve, double InrDb, TBandFigures& Figures) {
  if (const auto shortfall = EarlyEnergyInrShortfall(InrDb)) {
    for (TRoomFigure* figure : {&Figures.C50, &Figures.C80, &Figures.D50, &Figures.Ts})
      *figure = TRoomFigure::None(*shortfall);
    return;
  }
  const double rate = Signal.Rate;
  double before = 0, beforeMoment = 0;
  for (TFrame n = 0; n < Signal.Zero; ++n) {
    const double e = (Signal.Energy[static_cast<std::size_t>(n)] - Noise.NoiseEnergy) / rate;
    before += e;
    beforeMoment += static_cast<double>(n - Signal.Zero) / rate * e;
  }
  const double total = before + Curve.Total();
  const auto early = [&](double Seconds) {
    return total - Curve.EnergyFrom(std::llround(Seconds * rate));
  };
  // Clarity divides by the late energy: the decay must meet the noise after
  // the boundary, or the late energy would be the fitted line's alone.
  const auto clarity = [&](double Seconds) {
    const TFrame boundary = std::llround(Seconds * rate);
    const double late = Curve.EnergyFrom(boundary);
    if (Curve.Crossing() <= boundary)
      return TRoomFigure::None("the decay meets the noise within " +
                               std::to_string(std::lround(Seconds * 1000)) +
                               " ms: no late energy to compare with");
    return early(Seconds) > 0 && late > 0 ? TRoomFigure::Of(Decibels(early(Seconds) / late))
                                          : TRoomFigure::None(kNoEnergy);
  };
  Figures.C50 = clarity(0.05);
  Figures.C80 = clarity(0.08);
  if (!(total > 0 && early(0.05) >= 0)) {
    Figures.D50 = Figures.Ts = TRoomFigure::None(kNoEnergy);
    return;
  }
  Figures.D50 = TRoomFigure::Of(early(0.05) / total);
  // The moment weighs the late energy by its time: past the crossing, where
  // only the fitted line knows it, the centre time would be the line's.
  const double ts = (beforeMoment + Curve.FirstMoment()) / total;
  Figures.Ts = static_cast<double>(Curve.Crossing()) / rate > ts
                   ? TRoomFigure::Of(ts)
                   : TRoomFigure::None("the decay meets the noise before its centre time");
}

// The figures a band without a decay to measure has none of (its PNR
// needs only the noise).
std::array<TRoomFigure*, 9> DecayFigures(TBandFigures& Figures) {
  return {&Figures.Edt, &Figures.T20, &Figures.T30, &Figures.C50,         &Figures.C80,
          &Figures.D50, &Figures.Ts,  &Figures.Inr, &Figures.CurvaturePct};
}

void AllMissing(TBandFigures& Figures, const std::string& Why) {
  for (TRoomFigure* figure : DecayFigures(Figures))
    *figure = TRoomFigure::None(Why);
}
} // namespace

void ReplaceNoiseOnlyReason(TBandFigures& Figures, const std::string& Why) {
  bool replaced = false;
  for (TRoomFigure* figure : DecayFigures(Figures))
    if (!figure->Value && figure->Missing == kNoDecay) {
      figure->Missing = Why;
      replaced = true;
    }
  if (replaced) Figures.Warnings = BandWarnings(Figures, {});
}

TBandFigures MissingBandFigures(const TOctaveBand& Band, const std::string& Why) {
  TBandFigures figures;
  figures.Band = Band;
  AllMissing(figures, Why);
  figures.Pnr = TRoomFigure::None(Why);
  figures.Warnings = BandWarnings(figures, {});
  return figures;
}

TBandFigures ComputeBandFigures(const TBandSignal& Signal) {
  TBandFigures figures;
  figures.Band = Signal.Band;
  figures.FilterOrder = Signal.FilterOrder;
  figures.FilterRingS = Signal.FilterRingS;
  const double rate = Signal.Rate;
  const std::span<const double> fromZero =
      Signal.Energy.subspan(static_cast<std::size_t>(Signal.Zero));

  TBandDecay& decay = figures.Decay;
  decay.StepS = std::max<TFrame>(1, std::llround(Signal.CurveStepS * rate)) / rate;
  decay.PeakEnergy =
      Signal.Energy.empty() ? 0 : *std::max_element(Signal.Energy.begin(), Signal.Energy.end());
  const TLundebyNoise noise =
      FindNoiseAndCrossing(fromZero, rate, InitialInterval(Signal.Band), MinInterval(Signal.Band));
  DrawingOfNoise(noise, rate, decay);
  figures.Pnr = noise.NoiseEnergy > 0
                    ? TRoomFigure::Of(Decibels(decay.PeakEnergy / noise.NoiseEnergy))
                    : TRoomFigure::None(kNoNoise);
  if (!noise.Decays || !noise.Converged) {
    figures.CrossingUnsettled = noise.Decays;
    AllMissing(figures, noise.Decays ? kUnsettled : kNoDecay);
    figures.Warnings = BandWarnings(figures, {});
    return figures;
  }
  decay.CrossingS = static_cast<double>(noise.Crossing) / rate;
  decay.LateDecay = TDecayLine{noise.LateDecay.InterceptDb - Decibels(decay.PeakEnergy),
                               noise.LateDecay.SlopeDbPerS};

  const TDecayCurve curve(fromZero, rate, noise);
  const TFrame step = std::llround(decay.StepS * rate);
  decay.LevelDb = CurvePoints(curve, step);
  if (!(curve.Total() > curve.TailEnergy() && curve.TailEnergy() > 0)) {
    AllMissing(figures, kNoEnergy);
    figures.Warnings = BandWarnings(figures, {});
    return figures;
  }
  const double inr = Decibels(curve.Total() / curve.TailEnergy());
  figures.Inr = TRoomFigure::Of(inr);
  DecayTime(curve, kEdtRange, inr, figures.Edt, figures.EdtLine);
  DecayTime(curve, kT20Range, inr, figures.T20, figures.T20Line);
  DecayTime(curve, kT30Range, inr, figures.T30, figures.T30Line);

  if (figures.T20.Value && figures.T30.Value)
    figures.CurvaturePct = TRoomFigure::Of(CurvaturePct(*figures.T20.Value, *figures.T30.Value));
  else
    figures.CurvaturePct = TRoomFigure::None("it needs both T20 and T30");
  EarlyEnergyFigures(Signal, noise, curve, inr, figures);

  // The decay the filter's ringing is held against: the longest-range decay
  // time there is, or else the slope Lundeby's iteration fitted.
  std::vector<std::string> flags;
  const double decayTime = figures.T30.Value   ? *figures.T30.Value
                           : figures.T20.Value ? *figures.T20.Value
                           : figures.Edt.Value ? *figures.Edt.Value
                                               : -60 / noise.LateDecay.SlopeDbPerS;
  if (!figures.Band.Broadband())
    if (const auto ring = FilterRingWarning(Signal.FilterRingS, Bandwidth(figures.Band), decayTime))
      flags.push_back(*ring);
  if (figures.CurvaturePct.Value)
    if (const auto curved = CurvatureWarning(*figures.CurvaturePct.Value)) flags.push_back(*curved);
  figures.Warnings = BandWarnings(figures, flags);
  return figures;
}
