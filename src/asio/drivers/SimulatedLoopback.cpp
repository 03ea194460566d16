#include "asio/drivers/SimulatedLoopback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "asio/drivers/SimulatedRoom.h"
#include "signal/LevelConversions.h"

namespace {
int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CopyName(char* Dest, const std::string& Text) {
  const std::size_t n = std::min<std::size_t>(Text.size(), kAsioNameSize - 1);
  std::memcpy(Dest, Text.data(), n);
  Dest[n] = '\0';
}

bool Supported(double Rate) {
  const auto& rates = SimulatedLoopbackSampleRates();
  return std::find(rates.begin(), rates.end(), Rate) != rates.end();
}
} // namespace

TSimulatedLoopbackDriver::TSimulatedLoopbackDriver()
    : FSettings(SimulatedLoopbackSettings()), FInputCount(SimulatedInputChannels(FSettings)) {
  AddLiveSimulatedLoopback(this);
}

TSimulatedLoopbackDriver::~TSimulatedLoopbackDriver() {
  RemoveLiveSimulatedLoopback(this);
  stop();
  JoinThread();
}

ASIOError TSimulatedLoopbackDriver::Fail(ASIOError Code, std::string Message) {
  FError = std::move(Message);
  return Code;
}

void TSimulatedLoopbackDriver::RequestReset() {
  if (!FCallbacks || !FCallbacks->asioMessage) return;
  if (FCallbacks->asioMessage(FCallbacks->context, kAsioSelectorSupported, kAsioResetRequest,
                              nullptr, nullptr))
    FCallbacks->asioMessage(FCallbacks->context, kAsioResetRequest, 0, nullptr, nullptr);
}

ASIOBool TSimulatedLoopbackDriver::init(void* /*sysHandle*/) {
  return ASIOTrue;
}

void TSimulatedLoopbackDriver::getDriverName(char* name) {
  CopyName(name, kSimulatedLoopbackName);
}

int32_t TSimulatedLoopbackDriver::getDriverVersion() {
  return 1;
}

void TSimulatedLoopbackDriver::getErrorMessage(char* string) {
  const std::size_t n = std::min<std::size_t>(FError.size(), kAsioErrorMessageSize - 1);
  std::memcpy(string, FError.data(), n);
  string[n] = '\0';
}

ASIOError TSimulatedLoopbackDriver::getChannels(int32_t* numInputChannels,
                                                int32_t* numOutputChannels) {
  *numInputChannels = FInputCount;
  *numOutputChannels = FSettings.OutputChannels;
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  if (FSettings.ReportedLatency) {
    *inputLatency = *FSettings.ReportedLatency / 2;
    *outputLatency = *FSettings.ReportedLatency - *inputLatency;
    return ASE_OK;
  }
  const int32_t block = FBufferSize > 0 ? FBufferSize : FSettings.BufferSize;
  *inputLatency = block + FSettings.ExtraInputLatency;
  *outputLatency = block + FSettings.ExtraOutputLatency;
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::getBufferSize(int32_t* minSize, int32_t* maxSize,
                                                  int32_t* preferredSize, int32_t* granularity) {
  *minSize = kSimulatedMinBufferSize;
  *maxSize = kSimulatedMaxBufferSize;
  *preferredSize = FSettings.BufferSize;
  *granularity = -1; // powers of two
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::canSampleRate(ASIOSampleRate sampleRate) {
  return Supported(sampleRate) ? ASE_OK : ASE_NoClock;
}

ASIOError TSimulatedLoopbackDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  *sampleRate = FSettings.SampleRate;
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::setSampleRate(ASIOSampleRate sampleRate) {
  if (!Supported(sampleRate))
    return Fail(ASE_NoClock, "The simulated device runs at 44100, 48000 or 96000 Hz only.");
  if (sampleRate == FSettings.SampleRate) return ASE_OK;
  // The rate belongs to the device, as a real interface keeps its clock: it
  // is stored with the settings, which asks a device with buffers for a
  // reset. A running device keeps the rate its thread uses until then.
  if (!FCallbacks) FSettings.SampleRate = sampleRate;
  TSimulatedLoopbackSettings settings = SimulatedLoopbackSettings();
  settings.SampleRate = sampleRate;
  SetSimulatedLoopbackSettings(settings);
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::getClockSources(ASIOClockSource* clocks, int32_t* numSources) {
  if (*numSources >= 1) {
    clocks[0] = ASIOClockSource{0, -1, -1, ASIOTrue, {}};
    CopyName(clocks[0].name, "Internal");
  }
  *numSources = 1;
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::setClockSource(int32_t reference) {
  return reference == 0 ? ASE_OK : Fail(ASE_InvalidParameter, "The only clock is 0, Internal.");
}

ASIOError TSimulatedLoopbackDriver::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  if (!FRunning.load(std::memory_order_acquire)) return ASE_SPNotAdvancing;
  *sPos = Int64ToSamples(FSamplePosition.load(std::memory_order_relaxed));
  *tStamp = Int64ToTimeStamp(FSystemTime.load(std::memory_order_relaxed));
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::getChannelInfo(ASIOChannelInfo* info) {
  const bool input = info->isInput != ASIOFalse;
  const int32_t count = input ? FInputCount : FSettings.OutputChannels;
  if (info->channel < 0 || info->channel >= count)
    return Fail(ASE_InvalidParameter, "No such channel.");
  const auto& halves = input ? FInputHalves : FOutputHalves;
  const auto at = static_cast<std::size_t>(info->channel) * 2;
  info->isActive = at < halves.size() && halves[at] ? ASIOTrue : ASIOFalse;
  info->channelGroup = 0;
  info->type = FSettings.SampleType;
  CopyName(info->name,
           (input ? "Loopback In " : "Loopback Out ") + std::to_string(info->channel + 1));
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                                  int32_t bufferSize, ASIOCallbacks* callbacks) {
  if (FCallbacks) return Fail(ASE_InvalidMode, "Buffers exist already: dispose them first.");
  if (bufferSize < kSimulatedMinBufferSize || bufferSize > kSimulatedMaxBufferSize ||
      (bufferSize & (bufferSize - 1)) != 0)
    return Fail(ASE_InvalidMode, "The buffer size must be a power of two from " +
                                     std::to_string(kSimulatedMinBufferSize) + " to " +
                                     std::to_string(kSimulatedMaxBufferSize) + " samples.");
  if (!callbacks || numChannels < 0 || (numChannels > 0 && !bufferInfos))
    return Fail(ASE_InvalidParameter, "createBuffers needs buffer records and callbacks.");
  for (int32_t i = 0; i < numChannels; ++i) {
    const ASIOBufferInfo& info = bufferInfos[i];
    const int32_t count = info.isInput ? FInputCount : FSettings.OutputChannels;
    if (info.channelNum < 0 || info.channelNum >= count)
      return Fail(ASE_InvalidParameter, "A buffer record names a channel the device lacks.");
  }

  FBufferSize = bufferSize;
  FBytes = SampleTypeBytes(FSettings.SampleType);
  const std::size_t half = static_cast<std::size_t>(FBufferSize) * FBytes;
  FMemory.assign(static_cast<std::size_t>(numChannels) * 2 * half, 0);
  FInputHalves.assign(static_cast<std::size_t>(FInputCount) * 2, nullptr);
  FOutputHalves.assign(static_cast<std::size_t>(FSettings.OutputChannels) * 2, nullptr);
  for (int32_t i = 0; i < numChannels; ++i) {
    ASIOBufferInfo& info = bufferInfos[i];
    auto& halves = info.isInput ? FInputHalves : FOutputHalves;
    for (int h = 0; h < 2; ++h) {
      void* memory = FMemory.data() + (static_cast<std::size_t>(i) * 2 + h) * half;
      info.buffers[h] = memory;
      halves[static_cast<std::size_t>(info.channelNum) * 2 + h] = memory;
    }
  }

  PrepareLoops();
  FNonlinearity.Prepare(FSettings.Nonlinearity);
  FEncode = OutputConversionFor(FSettings.SampleType);
  FDecode = InputConversionFor(FSettings.SampleType);
  FBlock.assign(static_cast<std::size_t>(FBufferSize), 0.0f);
  FHeardBlock.assign(static_cast<std::size_t>(FBufferSize), 0.0f);
  FRaw.assign(half, 0);
  FNoiseAmplitude = DecibelToAmplitude(FSettings.NoiseLevel);
  if (FSettings.InputTone) {
    FToneAmplitude = static_cast<float>(std::pow(10.0, FSettings.InputTone->PeakDBFS / 20));
    FToneStep = 2 * std::numbers::pi * FSettings.InputTone->FrequencyHz / FSettings.SampleRate;
  }

  FCallbacks = callbacks;
  FUseTimeInfo =
      callbacks->asioMessage &&
      callbacks->asioMessage(callbacks->context, kAsioSelectorSupported, kAsioSupportsTimeInfo,
                             nullptr, nullptr) &&
      callbacks->asioMessage(callbacks->context, kAsioSupportsTimeInfo, 0, nullptr, nullptr);
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::disposeBuffers() {
  if (!FCallbacks) return Fail(ASE_InvalidMode, "No buffers to dispose.");
  stop();
  JoinThread();
  FCallbacks = nullptr;
  FLoops.clear();
  FLoopOutputs.clear();
  FRoutes.clear();
  FInputHalves.clear();
  FOutputHalves.clear();
  FMemory.clear();
  FBufferSize = 0;
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::controlPanel() {
  const auto& panel = SimulatedLoopbackControlPanel();
  if (!panel) return Fail(ASE_NotPresent, "This program offers no settings window for the device.");
  panel();
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::future(int32_t selector, void* /*opt*/) {
  return selector == kAsioCanTimeInfo ? ASE_SUCCESS : ASE_NotPresent;
}

ASIOError TSimulatedLoopbackDriver::outputReady() {
  // The outputs are taken when the callback returns; nothing to gain here.
  return ASE_NotPresent;
}

// --- running ----------------------------------------------------------------------------

ASIOError TSimulatedLoopbackDriver::start() {
  if (!FCallbacks) return Fail(ASE_InvalidMode, "Create buffers before starting the device.");
  if (FRunning.load()) return ASE_OK;
  JoinThread();
  for (TLoopbackConvolver& loop : FLoops)
    loop.Clear();
  FNoiseState = FSettings.NoiseSeed;
  FTonePhase = 0.0;
  std::fill(FMemory.begin(), FMemory.end(), 0);
  FCycles = 0;
  FLateCycles = 0;
  FSamplePosition = 0;
  FStopRequested = false;
  FRunning = true;
  try {
    FThread = std::thread(&TSimulatedLoopbackDriver::Run, this);
  } catch (...) {
    FRunning = false;
    return Fail(ASE_HWMalfunction, "The device thread could not be started.");
  }
  return ASE_OK;
}

ASIOError TSimulatedLoopbackDriver::stop() {
  FStopRequested.store(true, std::memory_order_release);
  // From the device's own thread (a handler that should not stop it) the
  // thread cannot be joined: it ends after the current buffer and is joined
  // by the next start, disposeBuffers or the destructor.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) JoinThread();
  return ASE_OK;
}

void TSimulatedLoopbackDriver::JoinThread() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TSimulatedLoopbackDriver::Run() {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  const double nanosecondsPerBlock = 1e9 * FBufferSize / FSettings.SampleRate;
  int64_t cycle = 0;
  while (!FStopRequested.load(std::memory_order_acquire)) {
    const int index = static_cast<int>(cycle & 1);
    RenderInputs(index);
    Deliver(index, cycle * FBufferSize);
    TakeOutputs(index);
    FCycles.store(++cycle, std::memory_order_relaxed);
    if (!FSettings.RealTime) continue;
    const auto due = start + nanoseconds(static_cast<int64_t>(cycle * nanosecondsPerBlock));
    if (steady_clock::now() - due > nanoseconds(static_cast<int64_t>(10 * nanosecondsPerBlock))) {
      // Far behind (a debugger, a suspended machine): count it and go on
      // from here rather than rush to catch up.
      FLateCycles.fetch_add(1, std::memory_order_relaxed);
    } else {
      std::this_thread::sleep_until(due);
    }
  }
  FRunning.store(false, std::memory_order_release);
}

void TSimulatedLoopbackDriver::PrepareLoops() {
  const int32_t delay =
      2 * FBufferSize + FSettings.ExtraInputLatency + FSettings.ExtraOutputLatency;
  FLoops.clear();
  FLoopOutputs.clear();
  FRoutes.assign(static_cast<std::size_t>(FInputCount), {});
  if (!FSettings.OutputRooms.empty()) {
    PrepareOutputRooms(delay);
    return;
  }
  // Room channel 0 first, then the further ones.
  std::vector<TSingleArray> rooms{FSettings.Room.empty() ? SyntheticRoom(FSettings.SampleRate)
                                                         : FSettings.Room};
  rooms.insert(rooms.end(), FSettings.FurtherRoomChannels.begin(),
               FSettings.FurtherRoomChannels.end());
  const auto roomChannels = static_cast<int32_t>(rooms.size());
  // The first output plays into the inputs of every room channel; an output
  // beyond them into the input of its index through room channel 0. A mono
  // room is the case of one room channel: each output into its own input.
  FLoops.reserve(static_cast<std::size_t>(FSettings.OutputChannels));
  for (int32_t output = 0; output < FSettings.OutputChannels; ++output) {
    const bool first = output == 0;
    if (!first && (output < roomChannels || output >= FInputCount)) continue;
    const auto loop = static_cast<int32_t>(FLoops.size());
    FLoops.emplace_back();
    if (first)
      FLoops.back().Prepare(rooms, delay, FBufferSize);
    else
      FLoops.back().Prepare(rooms.front(), delay, FBufferSize);
    FLoopOutputs.push_back(output);
    if (first)
      for (int32_t c = 0; c < roomChannels; ++c)
        FRoutes[static_cast<std::size_t>(c)] = {{loop, c}};
    else
      FRoutes[static_cast<std::size_t>(output)] = {{loop, 0}};
  }
}

void TSimulatedLoopbackDriver::PrepareOutputRooms(int32_t Delay) {
  const std::vector<TSingleArray> cable{TSingleArray{1.0f}};
  for (int32_t output = 0; output < FSettings.OutputChannels; ++output) {
    const auto own = std::find_if(FSettings.OutputRooms.begin(), FSettings.OutputRooms.end(),
                                  [output](const auto& Room) { return Room.Output == output; });
    if (own == FSettings.OutputRooms.end() && output >= FInputCount) continue;
    const std::vector<TSingleArray>& rooms =
        own == FSettings.OutputRooms.end() ? cable : own->Channels;
    const auto loop = static_cast<int32_t>(FLoops.size());
    FLoops.emplace_back();
    FLoops.back().Prepare(rooms, Delay, FBufferSize);
    FLoopOutputs.push_back(output);
    if (own == FSettings.OutputRooms.end()) {
      FRoutes[static_cast<std::size_t>(output)].push_back({loop, 0});
    } else {
      for (std::size_t c = 0; c < rooms.size(); ++c)
        FRoutes[c].push_back({loop, static_cast<TFrame>(c)});
    }
  }
}

void TSimulatedLoopbackDriver::RenderInputs(int Index) {
  float* block = FBlock.data();
  for (int32_t c = 0; c < FInputCount; ++c) {
    void* half = FInputHalves[static_cast<std::size_t>(c) * 2 + Index];
    if (!half) continue;
    const std::vector<TRoute>& routes = FRoutes[static_cast<std::size_t>(c)];
    if (FSettings.InputTone) {
      for (int32_t j = 0; j < FBufferSize; ++j)
        block[j] = FToneAmplitude * static_cast<float>(std::sin(FTonePhase + FToneStep * j));
    } else if (!routes.empty()) {
      FLoops[static_cast<std::size_t>(routes.front().Loop)].Render(block,
                                                                   routes.front().RoomChannel);
      for (std::size_t r = 1; r < routes.size(); ++r) {
        FLoops[static_cast<std::size_t>(routes[r].Loop)].Render(FHeardBlock.data(),
                                                                routes[r].RoomChannel);
        for (int32_t j = 0; j < FBufferSize; ++j)
          block[j] += FHeardBlock[static_cast<std::size_t>(j)];
      }
      FNonlinearity.Apply(block, FBufferSize);
    } else {
      std::fill_n(block, FBufferSize, 0.0f);
    }
    if (FNoiseAmplitude > 0.0f)
      for (int32_t j = 0; j < FBufferSize; ++j) {
        FNoiseState = FNoiseState * 1664525u + 1013904223u;
        const float uniform = static_cast<float>((FNoiseState >> 8) * (2.0 / 16777216.0) - 1.0);
        block[j] += FNoiseAmplitude * uniform;
      }
    FEncode(block, half, FBufferSize);
  }
  FTonePhase = std::fmod(FTonePhase + FToneStep * FBufferSize, 2 * std::numbers::pi);
}

void TSimulatedLoopbackDriver::Deliver(int Index, int64_t Position) {
  const int64_t now = NowNanoseconds();
  FSamplePosition.store(Position, std::memory_order_relaxed);
  FSystemTime.store(now, std::memory_order_relaxed);
  if (FUseTimeInfo && FCallbacks->bufferSwitchTimeInfo) {
    AsioTimeInfo& info = FTime.timeInfo;
    info.speed = 1.0;
    info.systemTime = Int64ToTimeStamp(now);
    info.samplePosition = Int64ToSamples(Position);
    info.sampleRate = FSettings.SampleRate;
    info.flags = kSystemTimeValid | kSamplePositionValid | kSampleRateValid | kSpeedValid;
    FCallbacks->bufferSwitchTimeInfo(FCallbacks->context, &FTime, Index, ASIOTrue);
  } else if (FCallbacks->bufferSwitch) {
    FCallbacks->bufferSwitch(FCallbacks->context, Index, ASIOTrue);
  }
}

void TSimulatedLoopbackDriver::TakeOutputs(int Index) {
  float* block = FBlock.data();
  for (std::size_t c = 0; c < FLoops.size(); ++c) {
    const auto output = static_cast<std::size_t>(FLoopOutputs[c]);
    void* half = FOutputHalves[output * 2 + static_cast<std::size_t>(Index)];
    if (half) {
      // Decode a copy: big-endian decoding reorders its buffer in place.
      std::memcpy(FRaw.data(), half, FRaw.size());
      FDecode(FRaw.data(), block, FBufferSize);
    } else {
      std::fill_n(block, FBufferSize, 0.0f);
    }
    FLoops[c].Push(block);
  }
}
