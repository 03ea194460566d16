#include "analysis/OctaveBands.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {
// The nominal ranges as x of their 1/b-octave set.
constexpr int32_t kFirstOctave = -5, kLastOctave = 4;
constexpr int32_t kFirstThird = -16, kLastThird = 13;

// Nominal mid-band frequencies of the third octaves 25 Hz ... 20 kHz; the
// octaves are every third of them, from 31.5 Hz.
constexpr std::array<const char*, kLastThird - kFirstThird + 1> kThirdLabels{
    "25",   "31.5",  "40",  "50",  "63",   "80",  "100", "125",   "160",  "200",
    "250",  "315",   "400", "500", "630",  "800", "1k",  "1.25k", "1.6k", "2k",
    "2.5k", "3.15k", "4k",  "5k",  "6.3k", "8k",  "10k", "12.5k", "16k",  "20k"};

std::string RoundedLabel(double Hz) {
  char text[32];
  if (Hz >= 1000)
    std::snprintf(text, sizeof text, "%.3gk", Hz / 1000);
  else
    std::snprintf(text, sizeof text, "%.3g", Hz);
  return text;
}
} // namespace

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
  const int32_t third = Fraction == 1 ? 3 * Index : Fraction == 3 ? Index : kLastThird + 1;
  band.Label = third >= kFirstThird && third <= kLastThird
                   ? kThirdLabels[static_cast<std::size_t>(third - kFirstThird)]
                   : RoundedLabel(band.CenterHz);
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
