#include "measurement/DeviceRate.h"

#include <cmath>
#include <stdexcept>

#include "audiofile/AudioFileOpener.h"
#include "signal/NumberFormat.h"

double AudioFileRate(const std::string& FileName) {
  TAudioFileOpening header;
  header.HeaderOnly = true;
  return OpenAudioFile(FileName, header)->SampleRate();
}

void RequireDeviceRate(const std::string& What, const std::string& FileName, double FileRate,
                       double DeviceRate) {
  if (std::fabs(FileRate - DeviceRate) <= 1e-9 * std::fabs(DeviceRate)) return;
  const std::string file = FloatToStrGeneral(FileRate, 10) + " Hz";
  const std::string device = FloatToStrGeneral(DeviceRate, 10) + " Hz";
  throw std::runtime_error("The " + What + " \"" + FileName + "\" runs at " + file +
                           ", the device at " + device + ": resample the file to " + device +
                           " (sox \"" + FileName + "\" -r " + FloatToStrGeneral(DeviceRate, 10) +
                           " OUT.wav) or set the device to " + file + ".");
}
