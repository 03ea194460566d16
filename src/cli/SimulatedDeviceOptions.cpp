#include "cli/SimulatedDeviceOptions.h"

#include <CLI/CLI.hpp>
#include <limits>
#include <stdexcept>

#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "cli/CliErrors.h"
#include "measurement/SignalFile.h"

void AddSimulatedDeviceOptions(CLI::App& Command, TSimulatedDeviceOptions& Options) {
  const std::string group = "Simulated device";
  Command
      .add_option("--sim-room", Options.Room,
                  "WAV file whose first channel is the simulated room's impulse response "
                  "(default: a built-in room)")
      ->group(group);
  Command
      .add_option("--sim-delay", Options.Delay,
                  "samples the simulated device adds beyond its buffers, reported as its "
                  "latency (default 64)")
      ->check(CLI::Range(0, 1000000))
      ->group(group);
  Command.add_option("--sim-noise", Options.Noise, "peak of its added noise in dBFS (default -90)")
      ->group(group);
  Command
      .add_flag("--sim-realtime", Options.RealTime,
                "run in real time (default: as fast as the measurement takes the buffers)")
      ->group(group);
}

void ApplySimulatedDeviceOptions(const TSimulatedDeviceOptions& Options) {
  TSimulatedLoopbackSettings settings;
  settings.RealTime = Options.RealTime;
  if (Options.Delay) {
    settings.ExtraInputLatency = *Options.Delay / 2;
    settings.ExtraOutputLatency = *Options.Delay - *Options.Delay / 2;
  }
  if (Options.Noise) settings.NoiseLevel = *Options.Noise;
  if (!Options.Room.empty()) {
    settings.Room = ReadFirstChannel(Options.Room, std::numeric_limits<int32_t>::max());
    // An empty room would silently become the built-in one.
    if (settings.Room.empty())
      throw ECommandError("The room file \"" + Options.Room +
                          "\" holds no samples: give a file with the room's impulse response.");
  }
  try {
    SetSimulatedLoopbackSettings(settings);
  } catch (const std::invalid_argument& error) {
    throw ECommandError(error.what());
  }
}
