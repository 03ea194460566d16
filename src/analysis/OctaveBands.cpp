#include "analysis/OctaveBands.h"

#include <cmath>
#include <cstdio>

namespace {
// The nominal ranges as x of their 1/b-octave set.
constexpr int32_t kFirstOctave = -5, kLastOctave = 4;
constexpr int32_t kFirstThird = -16, kLastThird = 13;

// The nominal mantissas of one decade of third octaves (the R10 series as
// the standard rounds it); the octaves are every third of them.
constexpr double kMantissa[10] = {1.0, 1.25, 1.6, 2.0, 2.5, 3.15, 4.0, 5.0, 6.3, 8.0};

int32_t FloorDiv(int32_t A, int32_t B) {
  return A >= 0 ? A / B : -((-A + B - 1) / B);
}

// Hz to Digits significant digits, in kHz ("1.25k") from 1 kHz on.
std::string FrequencyLabel(double Hz, int Digits) {
  char text[32];
  if (Hz >= 1000)
    std::snprintf(text, sizeof text, "%.*gk", Digits, Hz / 1000);
  else
    std::snprintf(text, sizeof text, "%.*g", Digits, Hz);
  return text;
}
} // namespace

double NominalThirdOctaveHz(int32_t Index) {
  const int32_t decade = FloorDiv(Index, 10);
  // Three significant digits times a power of ten; dividing by an exact
  // power of ten keeps 31.5 exactly 31.5.
  const double digits = std::round(kMantissa[Index - 10 * decade] * 100.0);
  const int32_t exponent = decade + 1;
  return exponent >= 0 ? digits * std::pow(10.0, exponent) : digits / std::pow(10.0, -exponent);
}

std::string NominalLabel(double NominalHz) {
  return FrequencyLabel(NominalHz, 6);
}

double OctaveRatio() {
  return std::pow(10.0, 0.3);
}

TOctaveBand FractionalOctaveBand(int32_t Fraction, int32_t Index) {
  TOctaveBand band;
  band.Fraction = Fraction;
  band.Index = Index;
  // 1000 G^(x/b) = 1000 * 10^(3x / 10b), written so third octaves come out
  // as 1000 * 10^(x/10) to the last bit.
  band.CenterHz = 1000 * std::pow(10.0, 3.0 * Index / (10.0 * Fraction));
  const double half = std::pow(OctaveRatio(), 1.0 / (2 * Fraction));
  band.LowerHz = band.CenterHz / half;
  band.UpperHz = band.CenterHz * half;
  if (Fraction == 1 || Fraction == 3)
    band.Label = NominalLabel(NominalThirdOctaveHz(Index * (3 / Fraction)));
  else
    band.Label = FrequencyLabel(band.CenterHz, 3);
  return band;
}

TOctaveBand BroadbandBand() {
  TOctaveBand band;
  band.Label = "broadband";
  return band;
}

std::vector<TOctaveBand> NominalBands(TBandSet Set) {
  std::vector<TOctaveBand> bands;
  if (Set == TBandSet::bsOctave)
    for (int32_t x = kFirstOctave; x <= kLastOctave; ++x)
      bands.push_back(FractionalOctaveBand(1, x));
  else if (Set == TBandSet::bsThirdOctave)
    for (int32_t x = kFirstThird; x <= kLastThird; ++x)
      bands.push_back(FractionalOctaveBand(3, x));
  return bands;
}
