#include "measurement/DeviceFaultWatch.h"

#include "signal/NumberFormat.h"

std::string TDeviceFaultWatch::Problem() const {
  if (ServerLost()) return LastDeviceShutdownMessage();
  if (BufferSizeChanged()) {
    const int32_t now = LastDeviceBufferSize();
    std::string sizes;
    if (FBufferSize > 0 && now > 0)
      sizes = " (from " + std::to_string(FBufferSize) + " to " + std::to_string(now) + " samples)";
    else if (now > 0)
      sizes = " (to " + std::to_string(now) + " samples)";
    return "The audio device changed its buffer size during the measurement" + sizes +
           ", so the recording is spoiled and nothing was saved: measure again, and keep other "
           "programs from changing it meanwhile (under PipeWire, any client may ask for another "
           "quantum).";
  }
  if (RateChanged()) {
    const double now = LastDeviceRate();
    return "The audio device changed its sample rate during the measurement" +
           (now > 0 ? " (to " + FloatToStrGeneral(now, 10) + " Hz)" : std::string()) +
           ", so the recording is spoiled and nothing was saved: measure again, with the rate "
           "fixed meanwhile.";
  }
  if (Reset())
    return "The audio device asked to be reset during the measurement, so the recording is "
           "spoiled and nothing was saved: measure again.";
  const int64_t xruns = Xruns();
  if (xruns == 0) return {};
  return "The audio device dropped " + std::to_string(xruns) +
         (xruns == 1 ? " buffer" : " buffers") +
         " during the measurement (xrun), so the recording is damaged: measure again, and if it "
         "recurs, choose a larger buffer size or close other audio programs.";
}
