#pragma once
// Octave and third-octave bands of the base-10 system (IEC 61260-1): the
// octave ratio G = 10^(3/10), exact mid-band frequencies 1000 * G^(x/b) Hz
// for band x of the 1/b-octave set, edges a factor G^(1/(2b)) either side,
// and the nominal labels the standard rounds them to ("31.5", "1k", "12.5k").
// Pure arithmetic: no filters, any thread.
#include <cstdint>
#include <string>
#include <vector>

enum class TBandSet { bsBroadband, bsOctave, bsThirdOctave };

struct TOctaveBand {
  int32_t Fraction = 0; // b: 1 for octaves, 3 for third octaves, 0 for the broadband response
  int32_t Index = 0;    // x: the mid-band frequency is 1000 * G^(x/b) Hz
  double CenterHz = 0;  // exact mid-band frequency; 0 for the broadband response
  double LowerHz = 0;   // band edges; both 0 for the broadband response
  double UpperHz = 0;
  std::string Label; // nominal mid-band frequency, or "broadband"

  bool Broadband() const { return Fraction == 0; }
};

// G = 10^(3/10), the base-10 octave ratio.
double OctaveRatio();

// Band x of the 1/b-octave set (b = 1 or 3), with its nominal label
// (NominalThirdOctaveHz's, inside the nominal range and beyond it).
TOctaveBand FractionalOctaveBand(int32_t Fraction, int32_t Index);

// The nominal mid-band frequency of third octave x (0 is 1 kHz), for any x:
// the standard's rounded decade 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8
// times a power of ten (31.5 Hz, 1.25 kHz, 25 kHz).
double NominalThirdOctaveHz(int32_t Index);

// A nominal frequency as bands are labelled: "31.5", "1.25k", "25k".
std::string NominalLabel(double NominalHz);

// The whole response, unfiltered.
TOctaveBand BroadbandBand();

// The nominal range, ascending: octaves 31.5 Hz ... 16 kHz, third octaves
// 25 Hz ... 20 kHz; the broadband set holds no bands.
std::vector<TOctaveBand> NominalBands(TBandSet Set);
