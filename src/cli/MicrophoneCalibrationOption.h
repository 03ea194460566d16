#pragma once
// --mic-cal FILE on the commands that read impulse responses: the
// microphone's calibration divided out of each channel read, with a note on
// stderr of what the file holds. Main thread.
#include <optional>
#include <string>

#include "analysis/MicrophoneCalibration.h"
#include "cli/AudioFileReading.h"

namespace CLI {
class App;
class Option;
} // namespace CLI

CLI::Option* AddMicCalOption(CLI::App& Command, std::string& FileName);

// The calibration FileName holds, noted on stderr; none for an empty name.
// Throws ECommandError for a file that cannot be read or is no calibration.
std::optional<TMicrophoneCalibration> MicCalFrom(const std::string& FileName);

// Channel of FileName with Calibration divided out (when there is one).
TChannelSamples ReadCalibratedChannel(const std::string& FileName, int32_t Channel,
                                      const std::optional<TMicrophoneCalibration>& Calibration);
