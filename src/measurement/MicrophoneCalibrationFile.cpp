#include "measurement/MicrophoneCalibrationFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

TMicrophoneCalibration ReadMicrophoneCalibration(const std::string& FileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error))
    throw std::runtime_error("The microphone calibration file \"" + FileName +
                             "\" does not exist or is no regular file: check the name.");
  std::ifstream in(FileName);
  if (!in)
    throw std::runtime_error("The microphone calibration file \"" + FileName +
                             "\" cannot be opened: check its permissions.");
  return ParseMicrophoneCalibration(in, FileName);
}
