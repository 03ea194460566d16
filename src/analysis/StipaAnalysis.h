#pragma once
// The direct method (STIPA): from a recording of the STIPA signal
// (StipaSignal.h) through the room, per octave band the received depth of
// each of its two modulations, read from the band's intensity over whole
// periods of that frequency,
//   m = 2 |sum I e^(-j 2 pi F t)| / sum I,
// divided by the source's 0.55 (the band filters steeper than the room
// analysis's, as the neighbouring carriers need); then the STI as in StiIndex.h (the noise is
// in the recording already: only absolute levels correct it further).
//
// Arrays and a rate in, figures out. Any thread; the bands run on up to
// Threads threads (0: one per usable core).
#include <array>
#include <span>

#include "analysis/StiIndex.h"

struct TStipa {
  double Rate = 0;
  std::array<std::array<double, 2>, kStiBands> Measured{}; // m per band and frequency, uncorrected
  TStiFigures Figures;
};

// Throws std::invalid_argument for a rate below 22.5 kHz or a recording
// shorter than kStipaShortestS.
inline constexpr double kStipaShortestS = 15;
TStipa AnalyzeStipa(std::span<const float> Recording, double Rate, const TStiLevels& Levels = {},
                    int32_t Threads = 0);
