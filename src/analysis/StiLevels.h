#pragma once
// The levels an STI is corrected for: absolute speech and noise band
// levels (masking and reception threshold apply), or a speech-to-noise
// ratio alone (noise only, no level corrections), or nothing (neither).
#include <optional>

#include "analysis/NoiseLevels.h"
#include "analysis/StiConstants.h"

struct TStiLevels {
  // Band levels of speech at the listener, dB SPL; with them the masking
  // and reception threshold are applied.
  std::optional<TStiBandValues> SpeechDb;
  // Band levels of the noise, dB SPL; needs SpeechDb.
  std::optional<TStiBandValues> NoiseDb;
  // Instead of levels: the same speech-to-noise ratio in every band, dB
  // (infinity: no noise).
  std::optional<double> SnrDb;

  bool LevelCorrections() const { return SpeechDb.has_value(); }
};

// The speech band levels of a speech level of LevelDbA dB(A) spread by the
// default speech spectrum: the bands' A-weighted sum is LevelDbA.
TStiBandValues SpeechBandLevels(double LevelDbA);

// The STI's seven bands (125 Hz ... 8 kHz) of octave levels; none when one
// of them is missing (no filter at the recording's rate).
std::optional<TStiBandValues> StiBandsOf(const TNoiseLevels& Levels);
