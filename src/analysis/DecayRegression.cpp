#include "analysis/DecayRegression.h"

#include <cmath>

std::optional<TRegressionLine> FitDecayRange(const TDecayCurve& Curve, double UpperDb,
                                             double LowerDb) {
  const double total = Curve.Total();
  if (!(total > 0)) return std::nullopt;
  const double upper = total * std::pow(10.0, UpperDb / 10);
  const double lower = total * std::pow(10.0, LowerDb / 10);
  const TFrame last = Curve.Crossing();
  TFrame first = 0;
  while (first <= last && Curve.EnergyFrom(first) > upper)
    ++first;
  TFrame end = first;
  while (end <= last && Curve.EnergyFrom(end) >= lower)
    ++end;
  if (end > last || end - first < kMinRegressionPoints) return std::nullopt;

  // Times from the range's middle keep the sums well conditioned.
  const double middle = static_cast<double>(first + end - 1) / 2;
  double st = 0, sl = 0, stt = 0, stl = 0;
  for (TFrame n = first; n < end; ++n) {
    const double t = (static_cast<double>(n) - middle) / Curve.Rate();
    const double level = 10 * std::log10(Curve.EnergyFrom(n) / total);
    st += t;
    sl += level;
    stt += t * t;
    stl += t * level;
  }
  const auto count = static_cast<double>(end - first);
  const double slope = (count * stl - st * sl) / (count * stt - st * st);
  const double intercept = (sl - slope * st) / count; // at the middle
  const double startS = static_cast<double>(first) / Curve.Rate();
  const double endS = static_cast<double>(end - 1) / Curve.Rate();
  const double middleS = middle / Curve.Rate();
  return TRegressionLine{startS, endS, intercept + slope * (startS - middleS),
                         intercept + slope * (endS - middleS)};
}
