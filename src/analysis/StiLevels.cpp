#include "analysis/StiLevels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/OctaveBands.h"

TStiBandValues SpeechBandLevels(double LevelDbA) {
  double weighted = 0; // the A-weighted power of the spectrum with 0 dB at 500 Hz
  for (int32_t k = 0; k < kStiBands; ++k) {
    const double hz = FractionalOctaveBand(1, kStiBandIndices[k]).CenterHz;
    weighted += std::pow(10.0, (kStiSpeechSpectrumDb[k] + AWeightingDB(hz)) / 10);
  }
  const double at500 = LevelDbA - 10 * std::log10(weighted);
  TStiBandValues levels{};
  for (int32_t k = 0; k < kStiBands; ++k)
    levels[k] = at500 + kStiSpeechSpectrumDb[k];
  return levels;
}

std::optional<TStiBandValues> StiBandsOf(const TNoiseLevels& Levels) {
  TStiBandValues bands{};
  for (int32_t k = 0; k < kStiBands; ++k) {
    const std::string label = FractionalOctaveBand(1, kStiBandIndices[k]).Label;
    const auto octave = std::find_if(Levels.Octaves.begin(), Levels.Octaves.end(),
                                     [&](const TOctaveLeq& O) { return O.Label == label; });
    if (octave == Levels.Octaves.end() || !octave->LeqDB) return std::nullopt;
    bands[k] = *octave->LeqDB;
  }
  return bands;
}
