#include "analysis/DistortionCentres.h"

#include <cmath>
#include <cstdio>

namespace {
// The nominal mantissas of one decade (the R10 series as the standard
// rounds it).
constexpr double kMantissa[10] = {1.0, 1.25, 1.6, 2.0, 2.5, 3.15, 4.0, 5.0, 6.3, 8.0};

int FloorDiv(int A, int B) {
  return A >= 0 ? A / B : -((-A + B - 1) / B);
}

std::string Label(double Nominal) {
  char text[32];
  if (Nominal >= 1000.0)
    std::snprintf(text, sizeof text, "%gk", Nominal / 1000.0);
  else
    std::snprintf(text, sizeof text, "%g", Nominal);
  return text;
}
} // namespace

TThirdOctaveCentre ThirdOctaveCentre(int Index) {
  const int decade = FloorDiv(Index, 10);
  TThirdOctaveCentre centre;
  centre.Index = Index;
  centre.Exact = 1000.0 * std::pow(10.0, Index / 10.0);
  // Three significant digits times a power of ten; dividing by an exact
  // power of ten keeps 31.5 exactly 31.5.
  const double digits = std::round(kMantissa[Index - 10 * decade] * 100.0);
  const int exponent = decade + 1;
  centre.Nominal =
      exponent >= 0 ? digits * std::pow(10.0, exponent) : digits / std::pow(10.0, -exponent);
  centre.Label = Label(centre.Nominal);
  return centre;
}

std::vector<TThirdOctaveCentre> ThirdOctaveCentresWithin(double Low, double High) {
  std::vector<TThirdOctaveCentre> centres;
  if (!(Low > 0.0) || !(High >= Low)) return centres;
  for (auto x = static_cast<int>(std::floor(10.0 * std::log10(Low / 1000.0)));
       1000.0 * std::pow(10.0, x / 10.0) <= High; ++x) {
    const TThirdOctaveCentre centre = ThirdOctaveCentre(x);
    if (centre.Exact >= Low) centres.push_back(centre);
  }
  return centres;
}
