#include "analysis/DecayCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

TDecayCurve::TDecayCurve(std::span<const double> Energy, double Rate, const TLundebyNoise& Noise)
    : FRate(Rate) {
  if (!Noise.Decays || Noise.Crossing > static_cast<TFrame>(Energy.size()))
    throw std::invalid_argument("A decay curve needs a response that decays and a crossing "
                                "within it.");
  const TFrame crossing = Noise.Crossing;
  const double seconds = static_cast<double>(crossing) / Rate;
  // The tail: p^2(t) = p^2(t_c) e^(-k (t - t_c)), k = -S ln 10 / 10 for a
  // line of slope S dB/s; its energy p^2(t_c) / k, its moment
  // p^2(t_c) (t_c / k + 1 / k^2).
  FTailRate = -Noise.LateDecay.SlopeDbPerS * std::numbers::ln10 / 10;
  const double start = std::pow(10.0, Noise.LateDecay.LevelDb(seconds) / 10);
  FTail = start / FTailRate;
  FFirstMoment = start * (seconds / FTailRate + 1 / (FTailRate * FTailRate));

  FRemaining.resize(static_cast<std::size_t>(crossing) + 1);
  double remaining = FTail, moment = 0;
  FRemaining[static_cast<std::size_t>(crossing)] = remaining;
  for (TFrame n = crossing; n-- > 0;) {
    const double e = (Energy[static_cast<std::size_t>(n)] - Noise.NoiseEnergy) / Rate;
    remaining += e;
    moment += static_cast<double>(n) / Rate * e;
    FRemaining[static_cast<std::size_t>(n)] = remaining;
  }
  FFirstMoment += moment;
}

double TDecayCurve::EnergyFrom(TFrame Index) const {
  const TFrame crossing = Crossing();
  if (Index <= crossing) return FRemaining[static_cast<std::size_t>(std::max<TFrame>(Index, 0))];
  return FTail * std::exp(-FTailRate * static_cast<double>(Index - crossing) / FRate);
}

double TDecayCurve::LevelDb(TFrame Index) const {
  const double e = EnergyFrom(Index);
  return e > 0 ? 10 * std::log10(e / Total()) : -HUGE_VAL;
}
