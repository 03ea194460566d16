#pragma once
// The simulated device's options: its room, its delay and what it reports of
// it, its nonlinearity, its noise, its channels, its buffer and its pace. They set the device's own
// settings, which every new driver object reads, so apply them before the host selects the driver.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

inline constexpr int32_t kSimulatedOptionChannels = 32;

struct TSimulatedDeviceOptions {
  // WAV files with rooms' impulse responses. One: each of its channels
  // routes the first output to the input of its index. Several, with
  // RoomOutputs: file k routes output RoomOutputs[k], its channel i into
  // input i.
  std::vector<std::string> Rooms;
  std::vector<int32_t> RoomOutputs;
  // Samples the device adds beyond its buffers, split between its input and
  // output side and reported through its latencies.
  std::optional<int32_t> Delay;
  // Samples it reports as its latencies instead.
  std::optional<int32_t> ReportLatency;
  // Inputs and outputs it offers (1 ... kSimulatedOptionChannels; more
  // inputs for a room of more channels).
  std::optional<int32_t> Channels;
  // Samples per buffer, a power of two.
  std::optional<int32_t> Buffer;
  // "a2,a3,...": y = u + a2 u^2 + a3 u^3 + ... after the room.
  std::string Nonlinear;
  // Peak of the added noise, dBFS; -144 or less for none.
  std::optional<float> Noise;
  // One buffer per buffer duration instead of as fast as the host takes them.
  bool RealTime = false;
  // "FREQ,LEVEL": the inputs hear a sine of that frequency and peak level
  // (dBFS) instead of the room, as from a calibrator.
  std::string InputTone;

  // True when any option was given on the command line.
  bool Given() const {
    return !Rooms.empty() || Delay || ReportLatency || Channels || Buffer || !Nonlinear.empty() ||
           Noise || RealTime || !InputTone.empty();
  }
};

void AddSimulatedDeviceOptions(CLI::App& Command, TSimulatedDeviceOptions& Options);

// Sets the simulated device's settings from Options; settings no option
// names keep the device's defaults. Throws the reader's error for the room
// file, ECommandError for settings the device cannot take.
void ApplySimulatedDeviceOptions(const TSimulatedDeviceOptions& Options);
