#pragma once
// The levels of a noise recording (the noise floor before a measurement):
// the equivalent continuous level Leq in each octave 31.5 Hz ... 16 kHz,
// through the room analysis's class 1 band filters (BandFilter.h), and the
// A-weighted LAeq (IEC 61672-1), the weighting applied on the recording's
// spectrum. Levels are re a full-scale sine (a sine peaking at 1.0 is 0 dB),
// plus ReferenceDB: the input's full scale in dB SPL makes them dB SPL.
//
// Any thread; allocates its work arrays.
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TOctaveLeq {
  double CenterHz = 0; // nominal
  std::string Label;
  std::optional<double> LeqDB; // none: the band has no filter at this rate
};

struct TNoiseLevels {
  double LAeqDB = 0;
  std::vector<TOctaveLeq> Octaves;
};

// The A-weighting of IEC 61672-1 at Hz, dB (0 at 1 kHz).
double AWeightingDB(double Hz);

// Throws std::invalid_argument for an empty or silent recording.
TNoiseLevels NoiseLevelsOf(std::span<const float> Noise, double Rate, double ReferenceDB);
