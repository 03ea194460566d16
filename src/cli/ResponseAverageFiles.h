#pragma once
// The responses of several files averaged for "response --average" and
// "plot --average" (analysis/ResponseAverage.h): one channel of each file,
// the microphone divided out, all at one rate. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MicrophoneCalibration.h"
#include "analysis/ResponseAverage.h"
#include "signal/SampleArrays.h"

namespace CLI {
class App;
}

// --average power|vector|db into How.
void AddAverageOption(CLI::App& Command, std::string& How);

struct TAveragedFiles {
  TAveragedResponse Average;
  double Rate = 0;
  TFrame Samples = 0;   // of the longest file
  int32_t Channels = 0; // of the first file
  // "power average of 3 files (a.wav, b.wav, c.wav); the phase dropped", ...
  std::string Note;
};

// Files' Channel averaged How (a name AddAverageOption allows). Adjust, when
// set, sees each file's samples first (a level offset). Throws
// ECommandError for a file that cannot be read or runs at another rate than
// the first, EUsageError for fewer than two files or settings the analysis
// refuses.
TAveragedFiles
AverageFiles(const std::vector<std::string>& Files, int32_t Channel,
             const std::optional<TMicrophoneCalibration>& Calibration,
             const TResponseSettings& Settings, const std::string& How,
             const std::function<void(const std::string&, TSingleArray&)>& Adjust = {});
