#include "analysis/DistortionCentres.h"

#include <cmath>

#include "analysis/OctaveBands.h"

TThirdOctaveCentre ThirdOctaveCentre(int Index) {
  TThirdOctaveCentre centre;
  centre.Index = Index;
  centre.Exact = 1000.0 * std::pow(10.0, Index / 10.0);
  centre.Nominal = NominalThirdOctaveHz(Index);
  centre.Label = NominalLabel(centre.Nominal);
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
