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

// The nominal mid-band frequency of third octave x, any x (20, 25, 31.5,
// ..., 1000, 1250, ..., 20000, 25000, 31500 Hz), and its label ("31.5",
// "1.25k", "25k"): the one table of names octaves and third octaves share.
double NominalThirdOctaveHz(int32_t Index);
std::string NominalThirdOctaveLabel(int32_t Index);

// Band x of the 1/b-octave set (b = 1 or 3, labelled by its nominal
// frequency; other b by the exact one rounded).
TOctaveBand FractionalOctaveBand(int32_t Fraction, int32_t Index);

// The whole response, unfiltered.
TOctaveBand BroadbandBand();

// The nominal range, ascending: octaves 31.5 Hz ... 16 kHz, third octaves
// 25 Hz ... 20 kHz; the broadband set holds no bands.
std::vector<TOctaveBand> NominalBands(TBandSet Set);
