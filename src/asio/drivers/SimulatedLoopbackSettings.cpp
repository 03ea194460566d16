#include "asio/drivers/SimulatedLoopbackSettings.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "asio/SampleConversion.h"
#include "asio/drivers/SimulatedLoopback.h"

namespace {
TSimulatedLoopbackSettings& Current() {
  static TSimulatedLoopbackSettings settings;
  return settings;
}

std::function<void()>& ControlPanel() {
  static std::function<void()> controlPanel;
  return controlPanel;
}

// Window thread only; the lock guards against a second front-end thread, never
// the audio thread, which does not come here.
std::mutex gLiveLock;
std::vector<TSimulatedLoopbackDriver*>& Live() {
  static std::vector<TSimulatedLoopbackDriver*> live;
  return live;
}

bool PowerOfTwo(int32_t Value) {
  return Value > 0 && (Value & (Value - 1)) == 0;
}
} // namespace

const std::vector<double>& SimulatedLoopbackSampleRates() {
  static const std::vector<double> rates{44100.0, 48000.0, 96000.0};
  return rates;
}

int32_t SimulatedInputChannels(const TSimulatedLoopbackSettings& Settings) {
  int32_t inputs = Settings.InputChannels;
  if (Settings.OutputRooms.empty())
    inputs = std::max(inputs, 1 + static_cast<int32_t>(Settings.FurtherRoomChannels.size()));
  for (const auto& room : Settings.OutputRooms)
    inputs = std::max(inputs, static_cast<int32_t>(room.Channels.size()));
  return inputs;
}

std::string CheckSimulatedLoopbackSettings(const TSimulatedLoopbackSettings& Settings) {
  const std::string limit = std::to_string(kSimulatedMaxChannels);
  if (Settings.InputChannels < 1 || Settings.InputChannels > kSimulatedMaxChannels ||
      Settings.OutputChannels < 1 || Settings.OutputChannels > kSimulatedMaxChannels)
    return "The simulated device needs 1 to " + limit + " input and output channels.";
  if (SampleTypeBytes(Settings.SampleType) == 0)
    return "Sample type " + std::to_string(Settings.SampleType) +
           " has no conversion: choose one of the eighteen supported types.";
  const auto& rates = SimulatedLoopbackSampleRates();
  if (std::find(rates.begin(), rates.end(), Settings.SampleRate) == rates.end())
    return "The simulated device runs at 44100, 48000 or 96000 Hz only.";
  if (!PowerOfTwo(Settings.BufferSize) || Settings.BufferSize < kSimulatedMinBufferSize ||
      Settings.BufferSize > kSimulatedMaxBufferSize)
    return "The buffer size must be a power of two from " +
           std::to_string(kSimulatedMinBufferSize) + " to " +
           std::to_string(kSimulatedMaxBufferSize) + " samples.";
  if (Settings.ExtraInputLatency < 0 || Settings.ExtraOutputLatency < 0 ||
      Settings.ExtraInputLatency > kSimulatedMaxRoomLength ||
      Settings.ExtraOutputLatency > kSimulatedMaxRoomLength)
    return "The extra latencies must lie between 0 and " + std::to_string(kSimulatedMaxRoomLength) +
           " samples.";
  if (Settings.ReportedLatency &&
      (*Settings.ReportedLatency < 0 || *Settings.ReportedLatency > kSimulatedMaxRoomLength))
    return "The reported latency must lie between 0 and " +
           std::to_string(kSimulatedMaxRoomLength) + " samples.";
  if (Settings.FurtherRoomChannels.size() >= static_cast<std::size_t>(kSimulatedMaxChannels))
    return "The room has " + std::to_string(Settings.FurtherRoomChannels.size() + 1) +
           " channels; the simulated device takes at most " + limit + ": drop some.";
  const auto tooLong = [](const TSingleArray& Room) {
    return Room.size() > static_cast<std::size_t>(kSimulatedMaxRoomLength);
  };
  if (tooLong(Settings.Room) || std::any_of(Settings.FurtherRoomChannels.begin(),
                                            Settings.FurtherRoomChannels.end(), tooLong))
    return "The room's impulse response is longer than " + std::to_string(kSimulatedMaxRoomLength) +
           " samples: shorten it.";
  for (std::size_t k = 0; k < Settings.OutputRooms.size(); ++k) {
    const auto& room = Settings.OutputRooms[k];
    if (room.Output < 0 || room.Output >= Settings.OutputChannels)
      return "A room is given for output " + std::to_string(room.Output) +
             ", which the simulated device does not have (" +
             std::to_string(Settings.OutputChannels) + " outputs): give it more outputs.";
    for (std::size_t j = 0; j < k; ++j)
      if (Settings.OutputRooms[j].Output == room.Output)
        return "Output " + std::to_string(room.Output) + " has two rooms: give it one.";
    if (room.Channels.empty() ||
        room.Channels.size() > static_cast<std::size_t>(kSimulatedMaxChannels))
      return "The room of output " + std::to_string(room.Output) + " has " +
             std::to_string(room.Channels.size()) + " channels; the simulated device takes 1 to " +
             limit + ".";
    if (std::any_of(room.Channels.begin(), room.Channels.end(), tooLong))
      return "The room of output " + std::to_string(room.Output) + " is longer than " +
             std::to_string(kSimulatedMaxRoomLength) + " samples: shorten it.";
  }
  if (Settings.Nonlinearity.size() > static_cast<std::size_t>(kMemorylessMaxCoefficients))
    return "The nonlinearity takes at most " + std::to_string(kMemorylessMaxCoefficients) +
           " coefficients (a2 ... a" + std::to_string(kMemorylessMaxCoefficients + 1) + "), not " +
           std::to_string(Settings.Nonlinearity.size()) + ": drop the higher ones.";
  for (double a : Settings.Nonlinearity)
    if (!std::isfinite(a))
      return "The nonlinearity's coefficients must be finite numbers: replace the infinite or "
             "undefined one.";
  if (const auto& tone = Settings.InputTone) {
    if (!(tone->FrequencyHz > 0 && tone->FrequencyHz < Settings.SampleRate / 2))
      return "The input tone's frequency must lie above 0 Hz and below half the rate (" +
             std::to_string(static_cast<int64_t>(Settings.SampleRate / 2)) +
             " Hz): choose another.";
    if (!(std::isfinite(tone->PeakDBFS) && tone->PeakDBFS <= 0))
      return "The input tone's peak level must be a finite number of dBFS, at most 0: choose "
             "another.";
  }
  return {};
}

const TSimulatedLoopbackSettings& SimulatedLoopbackSettings() {
  return Current();
}

void SetSimulatedLoopbackSettings(const TSimulatedLoopbackSettings& Settings) {
  const std::string problem = CheckSimulatedLoopbackSettings(Settings);
  if (!problem.empty()) throw std::invalid_argument(problem);
  Current() = Settings;
  std::lock_guard lock(gLiveLock);
  for (TSimulatedLoopbackDriver* driver : Live())
    driver->RequestReset();
}

void SetSimulatedLoopbackControlPanel(std::function<void()> Value) {
  ControlPanel() = std::move(Value);
}

const std::function<void()>& SimulatedLoopbackControlPanel() {
  return ControlPanel();
}

void AddLiveSimulatedLoopback(TSimulatedLoopbackDriver* Driver) {
  std::lock_guard lock(gLiveLock);
  Live().push_back(Driver);
}

void RemoveLiveSimulatedLoopback(TSimulatedLoopbackDriver* Driver) {
  std::lock_guard lock(gLiveLock);
  std::erase(Live(), Driver);
}
