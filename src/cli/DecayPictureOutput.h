#pragma once
// The numbers of a waterfall or a spectrogram on stdout: CSV rows
// "time_ms,frequency_hz,level_db" (points left out are not written), or one
// JSON object with the settings used, both axes and the level matrix (a
// row per time, null where a point is left out). Main thread.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/DecayPicture.h"

struct TDecayPictureSource {
  std::string FileName;
  int32_t Channel = 0;
  std::string Kind; // "waterfall" or "spectrogram"
  // What the picture was computed with, as JSON keys and values (ms, %, ...).
  std::vector<std::pair<std::string, double>> Settings;
  std::string Smoothing; // empty: none to report
};

void WriteDecayPictureCsv(std::ostream& Out, const TDecayPicture& Picture);
void WriteDecayPictureJson(std::ostream& Out, const TDecayPictureSource& Source,
                           const TDecayPicture& Picture);
