#pragma once
// A microphone's calibration file read from disk (analysis/
// MicrophoneCalibration.h has the format). Main or window thread.
#include <string>

#include "analysis/MicrophoneCalibration.h"

// Throws std::runtime_error when the file cannot be opened, and
// EMicrophoneCalibrationError (naming the line) when it is no calibration.
TMicrophoneCalibration ReadMicrophoneCalibration(const std::string& FileName);
