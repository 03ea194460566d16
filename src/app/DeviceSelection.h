#pragma once
// What the main window reads of the device settings dialog, and how it opens
// it. Window thread only.
#include <cstdint>

class IDeviceSelection {
public:
  virtual ~IDeviceSelection() = default;
  // The driver, input and output lists each have a selection.
  virtual bool DeviceSelected() const = 0;
  // Samples added to the driver's input and output latency, may be negative.
  virtual int32_t AdditionalLatency() const = 0;
  // Linear factors: the digital gain applied to the recorded input and the
  // attenuation applied to the played excitation (1.0 for 0 dB).
  virtual float InputGainFactor() const = 0;
  virtual float OutputAttenuationFactor() const = 0;
  // Shows the dialog modally ("ASIO Setup").
  virtual void ShowModal() = 0;
};
