#pragma once
// The simulated device's options: its room, its delay, its nonlinearity,
// its noise and its pace. They set the device's own settings, which every new driver object
// reads, so apply them before the host selects the driver.
#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

struct TSimulatedDeviceOptions {
  // A WAV file whose first channel is the room's impulse response.
  std::string Room;
  // Samples the device adds beyond its buffers, split between its input and
  // output side and reported through its latencies.
  std::optional<int32_t> Delay;
  // "a2,a3,...": y = u + a2 u^2 + a3 u^3 + ... after the room.
  std::string Nonlinear;
  // Peak of the added noise, dBFS; -144 or less for none.
  std::optional<float> Noise;
  // One buffer per buffer duration instead of as fast as the host takes them.
  bool RealTime = false;

  // True when any option was given on the command line.
  bool Given() const { return !Room.empty() || Delay || !Nonlinear.empty() || Noise || RealTime; }
};

void AddSimulatedDeviceOptions(CLI::App& Command, TSimulatedDeviceOptions& Options);

// Sets the simulated device's settings from Options; settings no option
// names keep the device's defaults. Throws the reader's error for the room
// file, ECommandError for settings the device cannot take.
void ApplySimulatedDeviceOptions(const TSimulatedDeviceOptions& Options);
