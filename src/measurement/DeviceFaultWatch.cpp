#include "measurement/DeviceFaultWatch.h"

std::string TDeviceFaultWatch::Problem() const {
  if (ServerLost()) return LastDeviceShutdownMessage();
  const int64_t xruns = Xruns();
  if (xruns == 0) return {};
  return "The audio device dropped " + std::to_string(xruns) +
         (xruns == 1 ? " buffer" : " buffers") +
         " during the measurement (xrun), so the recording is damaged: measure again, and if it "
         "recurs, choose a larger buffer size or close other audio programs.";
}
