#pragma once
// Third-octave centre frequencies for the distortion table (IEC 61260-1,
// base 10): exact centres 1000 * 10^(x / 10) Hz and their nominal labels.
#include <string>
#include <vector>

struct TThirdOctaveCentre {
  int Index = 0;        // x: 0 is 1 kHz
  double Exact = 0.0;   // Hz
  double Nominal = 0.0; // Hz: 20, 25, 31.5, ..., 1000, 1250, ...
  std::string Label;    // "31.5", "1.25k", "20k"
};

TThirdOctaveCentre ThirdOctaveCentre(int Index);
// The centres whose exact frequency lies in Low ... High, ascending.
std::vector<TThirdOctaveCentre> ThirdOctaveCentresWithin(double Low, double High);
