#pragma once
// Choosing and opening the audio device, as the window's device dialog does:
// the driver, the input that records and the output that plays, the rate.
#include <cstdint>
#include <optional>
#include <string>

#include "asio/AsioHost.h"
#include "cli/SimulatedDeviceOptions.h"

namespace CLI {
class App;
}

struct TDeviceOptions {
  // A name from the driver list (letter case ignored) or its index; empty
  // for the simulated device.
  std::string Driver;
  // Indexes into the driver's input and output channels.
  int32_t Input = 0;
  int32_t Output = 0;
  // Hz; unset keeps the rate the driver runs at.
  std::optional<double> Rate;
  TSimulatedDeviceOptions Simulated;
  // JACK only: the full names of the ports the measurement's input channel
  // records from and its output channel plays into, instead of the physical
  // ports of their index.
  std::string ConnectIn;
  std::string ConnectOut;
  // JACK only: the channels offered each way; 0 for the driver's own count.
  int32_t JackChannels = 0;
};

void AddDeviceOptions(CLI::App& Command, TDeviceOptions& Options);

// Sets Host up as the window does (digital clipping prevention, silent
// output pre-fill), applies the simulated device's options, selects the
// driver, the rate and the channels. Throws EUsageError when simulated-device
// options name another driver, ECommandError when the driver, the rate or a
// channel is not available. Main thread, before the host is activated.
void OpenDevice(TASIOHost& Host, const TDeviceOptions& Options);

// Prints on stderr why backends are missing from Host's driver list (one
// that did not answer in time, say). OpenDevice does it first.
void WarnAboutDiscovery(const TASIOHost& Host);

// "Simulated Loopback, 44100 Hz, buffer 256 samples": the open driver.
std::string DeviceSummary(const TASIOHost& Host);
