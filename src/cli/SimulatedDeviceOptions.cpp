#include "cli/SimulatedDeviceOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/NumberChecks.h"
#include "measurement/SignalFile.h"

namespace {
// "a2,a3,...": numbers separated by commas, as many as the device takes.
// Problem says what is wrong with Text, empty when nothing is.
std::vector<double> ParseCoefficients(const std::string& Text, std::string& Problem) {
  std::vector<double> coefficients;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = std::min(Text.find(',', from), Text.size());
    const std::string item = Text.substr(from, comma - from);
    double value = 0.0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
        !std::isfinite(value)) {
      Problem = "\"" + item + "\" is no coefficient: give numbers a2,a3,... such as 0.1,0.05";
      return {};
    }
    coefficients.push_back(value);
    if (comma == Text.size()) break;
    from = comma + 1;
  }
  if (coefficients.size() > static_cast<std::size_t>(kMemorylessMaxCoefficients))
    Problem = "at most " + std::to_string(kMemorylessMaxCoefficients) + " coefficients (a2 ... a" +
              std::to_string(kMemorylessMaxCoefficients + 1) + "), not " +
              std::to_string(coefficients.size());
  return coefficients;
}

// "FREQ,LEVEL" as the device's input tone.
TSimulatedLoopbackSettings::TInputTone InputToneFrom(const std::string& Text,
                                                     std::string& Problem) {
  const std::vector<double> values = ParseCoefficients(Text, Problem);
  if (!Problem.empty() || values.size() != 2 || !(values[0] > 0) || !(values[1] <= 0)) {
    Problem = "\"" + Text +
              "\" is no input tone: give FREQ,LEVEL, a frequency above 0 Hz and a peak level of "
              "at most 0 dBFS, such as 1000,-20";
    return {};
  }
  return {values[0], values[1]};
}
} // namespace

void AddSimulatedDeviceOptions(CLI::App& Command, TSimulatedDeviceOptions& Options) {
  const std::string group = "Simulated device";
  Command
      .add_option("--sim-room", Options.Rooms,
                  "WAV, AIFF or AU file with the simulated room's impulse response; its channel i "
                  "plays the first output into input i (default: a built-in mono room); given "
                  "once per output of --outputs, file k plays the k-th output")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(group);
  Command
      .add_option("--sim-delay", Options.Delay,
                  "samples the simulated device adds beyond its buffers, reported as its "
                  "latency (default 64)")
      ->check(CLI::Range(0, 1000000))
      ->group(group);
  Command
      .add_option("--sim-report-latency", Options.ReportLatency,
                  "samples the simulated device reports as its latency instead of its real "
                  "delay, as a driver with wrong reports does")
      ->check(CLI::Range(0, 1000000))
      ->group(group);
  Command
      .add_option("--sim-channels", Options.Channels,
                  "inputs and outputs the simulated device offers (1 to " +
                      std::to_string(kSimulatedOptionChannels) + ", default 2)")
      ->check(CLI::Range(1, kSimulatedOptionChannels))
      ->group(group);
  Command
      .add_option("--sim-buffer", Options.Buffer,
                  "samples per buffer of the simulated device (a power of two from 32 to 4096, "
                  "default 256)")
      ->check(CLI::IsMember({32, 64, 128, 256, 512, 1024, 2048, 4096}))
      ->group(group);
  Command
      .add_option("--sim-nonlinear", Options.Nonlinear,
                  "a2,a3,... : y = u + a2 u^2 + a3 u^3 + ... on each sample after the room, "
                  "before the noise (default: linear)")
      ->check([](const std::string& Text) {
        std::string problem;
        ParseCoefficients(Text, problem);
        return problem;
      })
      ->group(group);
  Command
      .add_option("--sim-noise", Options.Noise,
                  "peak of its added noise in dBFS, -200 to 0 (default -90)")
      ->check(FiniteRange(-200.0, 0.0))
      ->group(group);
  Command
      .add_option("--sim-input-tone", Options.InputTone,
                  "FREQ,LEVEL: the inputs hear a sine of FREQ Hz and peak LEVEL dBFS (at most 0) "
                  "instead of the room's output, as from an acoustic calibrator")
      ->check([](const std::string& Text) {
        std::string problem;
        InputToneFrom(Text, problem);
        return problem;
      })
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
  settings.ReportedLatency = Options.ReportLatency;
  if (Options.Channels) settings.InputChannels = settings.OutputChannels = *Options.Channels;
  if (Options.Buffer) settings.BufferSize = *Options.Buffer;
  if (!Options.Nonlinear.empty()) {
    std::string problem;
    settings.Nonlinearity = ParseCoefficients(Options.Nonlinear, problem);
    if (!problem.empty()) throw EUsageError("--sim-nonlinear: " + problem);
  }
  if (!Options.InputTone.empty()) {
    std::string problem;
    settings.InputTone = InputToneFrom(Options.InputTone, problem);
    if (!problem.empty()) throw EUsageError("--sim-input-tone: " + problem);
  }
  // Refused when silent or empty, which would otherwise become the built-in
  // room.
  const auto read = [](const std::string& File) {
    std::vector<TSingleArray> channels =
        ReadChannels(File, kSimulatedMaxRoomLength, kSimulatedMaxChannels);
    WarnIfCutShort(File);
    return channels;
  };
  if (Options.Rooms.size() == 1 && Options.RoomOutputs.empty()) {
    // Each channel routes the first output to its input.
    std::vector<TSingleArray> channels = read(Options.Rooms.front());
    settings.Room = std::move(channels.front());
    settings.FurtherRoomChannels.assign(std::make_move_iterator(channels.begin() + 1),
                                        std::make_move_iterator(channels.end()));
  } else if (!Options.Rooms.empty()) {
    if (Options.RoomOutputs.size() != Options.Rooms.size())
      throw EUsageError("--sim-room is given " + std::to_string(Options.Rooms.size()) +
                        " times: give it once, or once per output of --outputs.");
    for (std::size_t k = 0; k < Options.Rooms.size(); ++k)
      settings.OutputRooms.push_back({Options.RoomOutputs[k], read(Options.Rooms[k])});
    // The device offers every output a room is given for.
    for (int32_t output : Options.RoomOutputs)
      settings.OutputChannels = std::max(settings.OutputChannels, output + 1);
  }
  try {
    SetSimulatedLoopbackSettings(settings);
  } catch (const std::invalid_argument& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile, error.what());
  }
}
