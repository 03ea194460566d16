#pragma once
// What the settings file keeps of each input of each device for calibrated
// levels: the measurement microphone's calibration file on it, divided out
// of its responses as "--mic-cal" is, and its full-scale level from a
// calibrator (dB SPL of a sine peaking at 1.0), recorded as
// "--input-full-scale" is. Section "Calibration", keys
// "<driver> Input <n> Mic Cal" and "<driver> Input <n> Full Scale".
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/SettingsFile.h"

struct TInputCalibration {
  std::string MicCalFile; // empty: none
  std::optional<double> FullScaleDbSpl;
  bool operator==(const TInputCalibration&) const = default;
};

TInputCalibration ReadInputCalibration(const TSettingsFile& Settings, const std::string& Driver,
                                       int32_t Input);
// An empty file name, or no level, clears the entry.
void WriteMicCalFile(const TSettingsFile& Settings, const std::string& Driver, int32_t Input,
                     const std::string& FileName);
void WriteInputFullScale(const TSettingsFile& Settings, const std::string& Driver, int32_t Input,
                         std::optional<double> FullScaleDbSpl);

// One measurement divides one calibration out of every channel and records
// one full scale: the calibration (Of each input) of Inputs, the input
// list's first, when all of them have the same and its microphone file can
// be read. Otherwise throws std::runtime_error saying which inputs differ
// or why the file cannot be used, and what to do.
TInputCalibration MeasurementCalibration(const std::function<TInputCalibration(int32_t)>& Of,
                                         const std::vector<int32_t>& Inputs);
