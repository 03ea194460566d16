#include "measurement/SteadyTone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "asio/AsioHost.h"
#include "measurement/HostRun.h"

TSteadyTone::TSteadyTone(double SampleRate, const TSteadyToneSettings& Settings)
    : FStep(2 * std::numbers::pi * Settings.FrequencyHz / SampleRate),
      FAmplitude(Settings.Amplitude),
      FFrames(static_cast<std::size_t>(std::max(0.0, std::round(Settings.Seconds * SampleRate)))),
      FRecord(Settings.Record) {
  if (FRecord) FRecording.assign(FFrames, 0.0f);
}

void TSteadyTone::BufferSwitch(const TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer,
                               int32_t InputChannel, int32_t OutputChannel, int32_t BufferSize) {
  if (BufferSize <= 0) return;
  const auto bs = static_cast<std::size_t>(BufferSize);
  const auto in = static_cast<std::size_t>(InputChannel);
  const auto out = static_cast<std::size_t>(OutputChannel);
  if (out < OutBuffer.size() && OutBuffer[out].size() >= bs)
    for (std::size_t j = 0; j < bs; ++j)
      OutBuffer[out][j] = static_cast<float>(FAmplitude * std::sin(FPhase + FStep * j));
  FPhase = std::fmod(FPhase + FStep * static_cast<double>(bs), 2 * std::numbers::pi);
  const std::size_t n = std::min(bs, FFrames - FPosition);
  if (FRecord && in < InBuffer.size() && InBuffer[in].size() >= bs)
    std::copy_n(InBuffer[in].begin(), n,
                FRecording.begin() + static_cast<std::ptrdiff_t>(FPosition));
  FPosition += n;
  if (FPosition == FFrames) FDone.store(true, std::memory_order_release);
}

TSteadyToneResult RunSteadyTone(TASIOHost& Host, const TSteadyToneSettings& Settings,
                                const std::function<bool()>& Stop) {
  TSteadyToneResult result;
  if (!Host.BuffersCreated()) {
    result.Problem = kNoDeviceReady;
    return result;
  }
  TSteadyTone tone(Host.SampleRate(), Settings);
  const THostRun run = RunPlayerOnHost(
      Host, tone,
      Settings.Budget + std::chrono::milliseconds(static_cast<int64_t>(Settings.Seconds * 1000)),
      Stop);
  result.Recording = tone.TakeRecording();
  if (!run.Started)
    result.Problem = kDeviceDidNotStart;
  else if (run.Stopped)
    result.Problem = "Interrupted: the tone was stopped.";
  else if (!tone.Done())
    result.Problem = "The audio device stopped delivering buffers: check it and try again.";
  else if (!run.Fault.empty())
    result.Problem = run.Fault;
  return result;
}
