#include "asio/drivers/FloatDriverBuffers.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {
// Set while this thread is inside a delivery, so that Close called from a
// handler does not wait for itself.
thread_local bool tDelivering = false;
} // namespace

void CopyAsioText(char* Dest, int Size, const std::string& Text) {
  std::size_t n = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(Size - 1));
  if (n < Text.size())
    while (n > 0 && (static_cast<unsigned char>(Text[n]) & 0xC0) == 0x80)
      --n;
  std::memcpy(Dest, Text.data(), n);
  Dest[n] = '\0';
}

ASIOError ListSingleClock(ASIOClockSource* Clocks, int32_t* NumSources, const char* Name) {
  if (*NumSources >= 1) {
    Clocks[0] = ASIOClockSource{0, -1, -1, ASIOTrue, {}};
    CopyAsioText(Clocks[0].name, kAsioNameSize, Name);
  }
  *NumSources = 1;
  return ASE_OK;
}

ASIOError SelectSingleClock(int32_t Reference, std::string& Error) {
  if (Reference == 0) return ASE_OK;
  Error = "The device has one clock only, number 0.";
  return ASE_InvalidParameter;
}

ASIOError TFloatDriverBuffers::Create(ASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize,
                                      int32_t Inputs, int32_t Outputs, ASIOCallbacks* Callbacks,
                                      std::string& Error) {
  if (FCallbacks) {
    Error = "Buffers exist already: dispose them first.";
    return ASE_InvalidMode;
  }
  if (!Callbacks || Count < 0 || (Count > 0 && !Infos) || BufferSize <= 0) {
    Error = "createBuffers needs buffer records, a buffer size and callbacks.";
    return ASE_InvalidParameter;
  }
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t channels = Infos[i].isInput ? Inputs : Outputs;
    if (Infos[i].channelNum < 0 || Infos[i].channelNum >= channels) {
      Error = "A buffer record names a channel the device lacks.";
      return ASE_InvalidParameter;
    }
  }
  const auto half = static_cast<std::size_t>(BufferSize);
  FMemory.assign(static_cast<std::size_t>(Count) * 2 * half, 0.0f);
  FInputs.assign(static_cast<std::size_t>(Inputs) * 2, nullptr);
  FOutputs.assign(static_cast<std::size_t>(Outputs) * 2, nullptr);
  for (int32_t i = 0; i < Count; ++i) {
    auto& halves = Infos[i].isInput ? FInputs : FOutputs;
    for (int h = 0; h < 2; ++h) {
      float* memory = FMemory.data() + (static_cast<std::size_t>(i) * 2 + h) * half;
      Infos[i].buffers[h] = memory;
      halves[static_cast<std::size_t>(Infos[i].channelNum) * 2 + h] = memory;
    }
  }
  FBufferSize = BufferSize;
  FCallbacks = Callbacks;
  FUseTimeInfo =
      Callbacks->bufferSwitchTimeInfo && Callbacks->asioMessage &&
      Callbacks->asioMessage(Callbacks->context, kAsioSelectorSupported, kAsioSupportsTimeInfo,
                             nullptr, nullptr) &&
      Callbacks->asioMessage(Callbacks->context, kAsioSupportsTimeInfo, 0, nullptr, nullptr);
  return ASE_OK;
}

void TFloatDriverBuffers::Dispose() {
  FCallbacks = nullptr;
  FInputs.clear();
  FOutputs.clear();
  FMemory.clear();
  FBufferSize = 0;
}

bool TFloatDriverBuffers::InputActive(int32_t Channel) const {
  const auto at = static_cast<std::size_t>(Channel) * 2;
  return Channel >= 0 && at < FInputs.size() && FInputs[at];
}

bool TFloatDriverBuffers::OutputActive(int32_t Channel) const {
  const auto at = static_cast<std::size_t>(Channel) * 2;
  return Channel >= 0 && at < FOutputs.size() && FOutputs[at];
}

void TFloatDriverBuffers::ZeroAll() {
  std::fill(FMemory.begin(), FMemory.end(), 0.0f);
}

void TFloatDriverBuffers::Deliver(int Index, int64_t SamplePosition, int64_t SystemTimeNanoseconds,
                                  double SampleRate) {
  if (FUseTimeInfo) {
    AsioTimeInfo& info = FTime.timeInfo;
    info.speed = 1.0;
    info.systemTime = Int64ToTimeStamp(SystemTimeNanoseconds);
    info.samplePosition = Int64ToSamples(SamplePosition);
    info.sampleRate = SampleRate;
    info.flags = kSystemTimeValid | kSamplePositionValid | kSampleRateValid | kSpeedValid;
    FCallbacks->bufferSwitchTimeInfo(FCallbacks->context, &FTime, Index, ASIOTrue);
  } else if (FCallbacks->bufferSwitch) {
    FCallbacks->bufferSwitch(FCallbacks->context, Index, ASIOTrue);
  }
}

bool TCallbackGate::InDelivery() {
  return tDelivering;
}

void TCallbackGate::Close() {
  FOpen.store(false, std::memory_order_seq_cst);
  if (tDelivering) return;
  // A delivery in progress runs the host's bounded buffer path; wait it out.
  while (FInside.load(std::memory_order_seq_cst))
    std::this_thread::yield();
}

bool TCallbackGate::Enter() {
  FInside.store(true, std::memory_order_seq_cst);
  const bool open = FOpen.load(std::memory_order_seq_cst);
  tDelivering = open;
  return open;
}

void TCallbackGate::Leave() {
  tDelivering = false;
  FInside.store(false, std::memory_order_release);
}
