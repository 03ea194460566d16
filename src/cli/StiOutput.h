#pragma once
// The STI of analysed channels as "sti" prints it: a table per channel (the
// STI and category, the levels it was corrected for, a row per band with
// its MTI and speech-to-noise ratio, then the warnings), CSV (a row per
// file, channel and band) or JSON (an object per file and channel, an
// array when there is more than one, with the whole 7 x 14 MTF and where
// the noise came from).
#include <ostream>
#include <string>
#include <vector>

#include "analysis/SpeechTransmission.h"
#include "cli/StiNoise.h"

// What the levels were, for the table's heading: "speech 60 dB(A), noise
// band levels given", "SNR 15 dB in every band, uncorrected for level".
using TLevelsText = std::string;

struct TStiChannel {
  std::string File;
  int32_t Channel = 0;
  TSpeechTransmission Result;
  TLevelsText Levels;
  TStiNoiseSource Noise = TStiNoiseSource::nsNone;
};

void WriteStiTable(std::ostream& Out, const std::vector<TStiChannel>& Channels);
void WriteStiCsv(std::ostream& Out, const std::vector<TStiChannel>& Channels);
void WriteStiJson(std::ostream& Out, const std::vector<TStiChannel>& Channels);
