#include "app/InputCalibration.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "measurement/MicrophoneCalibrationFile.h"

namespace {
const std::string kCalibration = "Calibration";

// The driver's name with what an INI key cannot hold replaced.
std::string KeyStem(const std::string& Driver, int32_t Input) {
  std::string name = Driver;
  for (char& c : name)
    if (c == '=' || c == '[' || c == ']' || c == ';' || c == '\n' || c == '\r') c = '_';
  return name + " Input " + std::to_string(Input);
}
} // namespace

TInputCalibration ReadInputCalibration(const TSettingsFile& Settings, const std::string& Driver,
                                       int32_t Input) {
  const std::string stem = KeyStem(Driver, Input);
  TInputCalibration calibration;
  calibration.MicCalFile = Settings.ReadString(kCalibration, stem + " Mic Cal", "");
  const double level = Settings.ReadFloat(kCalibration, stem + " Full Scale",
                                          std::numeric_limits<double>::quiet_NaN());
  if (std::isfinite(level)) calibration.FullScaleDbSpl = level;
  return calibration;
}

void WriteMicCalFile(const TSettingsFile& Settings, const std::string& Driver, int32_t Input,
                     const std::string& FileName) {
  Settings.WriteString(kCalibration, KeyStem(Driver, Input) + " Mic Cal", FileName);
}

void WriteInputFullScale(const TSettingsFile& Settings, const std::string& Driver, int32_t Input,
                         std::optional<double> FullScaleDbSpl) {
  const std::string key = KeyStem(Driver, Input) + " Full Scale";
  if (FullScaleDbSpl)
    Settings.WriteFloat(kCalibration, key, *FullScaleDbSpl);
  else
    Settings.WriteString(kCalibration, key, "");
}

TInputCalibration MeasurementCalibration(const std::function<TInputCalibration(int32_t)>& Of,
                                         const std::vector<int32_t>& Inputs) {
  if (Inputs.empty()) return {};
  const TInputCalibration calibration = Of(Inputs.front());
  for (std::size_t i = 1; i < Inputs.size(); ++i)
    if (!(Of(Inputs[i]) == calibration))
      throw std::runtime_error(
          "Inputs " + std::to_string(Inputs.front()) + " and " + std::to_string(Inputs[i]) +
          " are calibrated differently (microphone file or full scale), and one measurement "
          "applies one calibration to every channel: give them the same in \"ASIO Setup\", or "
          "measure them apart.");
  if (!calibration.MicCalFile.empty()) {
    try {
      ReadMicrophoneCalibration(calibration.MicCalFile);
    } catch (const std::exception& error) {
      throw std::runtime_error("The microphone calibration of input " +
                               std::to_string(Inputs.front()) + " cannot be used: " + error.what() +
                               " Choose another file or clear it in \"ASIO Setup\".");
    }
  }
  return calibration;
}
