#pragma once
// What the main window reads of the device settings dialog, and how it opens
// it. Window thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "app/InputCalibration.h"

class IDeviceSelection {
public:
  virtual ~IDeviceSelection() = default;
  // The driver, input and output lists each have a selection.
  virtual bool DeviceSelected() const = 0;
  // While DeviceSelected is false: why (a driver that would not load says
  // its reason) and what to do; empty when nothing more is known.
  virtual std::string DeviceProblem() const { return {}; }
  // Samples added to the driver's input and output latency, may be negative.
  virtual int32_t AdditionalLatency() const = 0;
  // Linear factors: the digital gain applied to the recorded input and the
  // attenuation applied to the played excitation (1.0 for 0 dB).
  virtual float InputGainFactor() const = 0;
  virtual float OutputAttenuationFactor() const = 0;
  // Shows the dialog modally ("ASIO Setup").
  virtual void ShowModal() = 0;
  // Inputs recorded besides the input list's, ascending; none by default.
  virtual std::vector<int32_t> ExtraInputs() const { return {}; }
  // Outputs measured after the output list's in the same run, ascending;
  // none by default.
  virtual std::vector<int32_t> ExtraOutputs() const { return {}; }
  // An input wired straight from the output, whose response gives the real
  // delay; -1 for none.
  virtual int32_t ReferenceInput() const { return -1; }
  // The reference stays in the result as its last channel.
  virtual bool KeepReference() const { return false; }
  // The microphone file and full-scale level stored for the selected
  // driver's input Input; none by default.
  virtual TInputCalibration InputCalibration(int32_t /*Input*/) const { return {}; }
};
