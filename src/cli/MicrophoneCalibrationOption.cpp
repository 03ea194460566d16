#include "cli/MicrophoneCalibrationOption.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "analysis/MicrophoneCorrection.h"
#include "cli/CliErrors.h"
#include "cli/SampleRefusal.h"
#include "measurement/MicrophoneCalibrationFile.h"

CLI::Option* AddMicCalOption(CLI::App& Command, std::string& FileName) {
  return Command.add_option(
      "--mic-cal", FileName,
      "the measurement microphone's calibration file (\"frequency dB [phase]\" lines), divided "
      "out of a response measured without it; its minimum phase where it gives no phase");
}

std::optional<TMicrophoneCalibration> MicCalFrom(const std::string& FileName) {
  if (FileName.empty()) return std::nullopt;
  try {
    TMicrophoneCalibration calibration = ReadMicrophoneCalibration(FileName);
    std::cerr << "Microphone calibration: " << FileName << ": " << CalibrationSummary(calibration)
              << '\n';
    return calibration;
  } catch (const std::runtime_error& error) {
    throw ECommandError::ReadingFailed(error, FileName, error.what());
  }
}

TChannelSamples ReadCalibratedChannel(const std::string& FileName, int32_t Channel,
                                      const std::optional<TMicrophoneCalibration>& Calibration) {
  TChannelSamples samples = ReadFiniteChannel(FileName, Channel);
  if (Calibration) DivideOutMicrophone(samples.Samples, samples.Rate, *Calibration);
  return samples;
}
