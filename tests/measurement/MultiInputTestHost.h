#pragma once
// Stands in for an audio host with several inputs: calls the engine's
// buffer handler with as many output arrays as the paths name and
// Paths.size() input arrays of BS floats; input c hears its path's output
// through its own path (a gain and a delay) plus its own source. Polled as the test loop host is
// (on the clock its buffer calls advance). Allocates nothing per call.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "measurement/MeasurementEngine.h"

struct TInputPath {
  float Gain = 1.0f;
  int32_t Delay = 0;                    // samples, at least one buffer
  std::function<float(int64_t)> Source; // added; none for silence
  int32_t Output = 0;                   // the output it hears
};

class TMultiInputTestHost : public IMeasurementHost {
public:
  TMultiInputTestHost(int32_t BufferSize, double SampleRate, int32_t InputLatency,
                      int32_t OutputLatency, std::vector<TInputPath> Paths)
      : FBufferSize(BufferSize), FSampleRate(SampleRate), FInputLatency(InputLatency),
        FOutputLatency(OutputLatency), Paths(std::move(Paths)),
        In(this->Paths.size(), TSingleArray(static_cast<std::size_t>(BufferSize))),
        Out(1, TSingleArray(static_cast<std::size_t>(BufferSize))) {
    int32_t longest = 0;
    for (const TInputPath& path : this->Paths) {
      longest = std::max(longest, path.Delay);
      if (static_cast<std::size_t>(path.Output) >= Out.size())
        Out.resize(static_cast<std::size_t>(path.Output) + 1,
                   TSingleArray(static_cast<std::size_t>(BufferSize)));
    }
    FRings.assign(Out.size(), std::vector<float>(static_cast<std::size_t>(longest + BufferSize)));
  }

  int32_t BufferSize() const override { return FBufferSize; }
  double SampleRate() const override { return FSampleRate; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return FInputLatency; }
  int32_t OutputLatency() const override { return FOutputLatency; }
  bool Active() const override { return FActive; }
  void SetActive(bool Value) override { FActive = Value; }

  void Call(TMeasurementEngine& Engine) {
    const auto ring = static_cast<int64_t>(FRings[0].size());
    for (std::size_t c = 0; c < Paths.size(); ++c) {
      const TInputPath& path = Paths[c];
      const std::vector<float>& played = FRings[static_cast<std::size_t>(path.Output)];
      for (int32_t j = 0; j < FBufferSize; ++j) {
        const int64_t t = Time + j;
        const float delayed =
            t >= path.Delay ? played[static_cast<std::size_t>((t - path.Delay) % ring)] : 0.0f;
        In[c][static_cast<std::size_t>(j)] =
            path.Gain * delayed + (path.Source ? path.Source(t) : 0.0f);
      }
    }
    for (TSingleArray& out : Out)
      std::fill(out.begin(), out.end(), 0.0f);
    Engine.ASIOHostBufferSwitch(this, In, Out);
    for (std::size_t o = 0; o < Out.size(); ++o)
      for (int32_t j = 0; j < FBufferSize; ++j)
        FRings[o][static_cast<std::size_t>((Time + j) % ring)] =
            Out[o][static_cast<std::size_t>(j)];
    Time += FBufferSize;
    ++Calls;
  }

  TMeasurementEngine::TClock::time_point Now() const {
    return TMeasurementEngine::TClock::time_point(
        std::chrono::duration_cast<TMeasurementEngine::TClock::duration>(
            std::chrono::duration<double>(static_cast<double>(Time) / FSampleRate)));
  }

  int64_t Time = 0;
  int64_t Calls = 0;

private:
  int32_t FBufferSize;
  double FSampleRate;
  int32_t FInputLatency, FOutputLatency;
  bool FActive = false;
  std::vector<std::vector<float>> FRings; // what each output played

public:
  std::vector<TInputPath> Paths;
  TArrayOfSingleArray In, Out;
};

// Plays the window thread, as RunMeasurement does for the loop host.
inline int64_t RunMultiInputMeasurement(TMeasurementEngine& Engine, TMultiInputTestHost& Host,
                                        int64_t MaxCalls = 100000) {
  Engine.SetClock([&Host] { return Host.Now(); });
  while (Engine.Busy() && Host.Calls < MaxCalls) {
    if (Host.Active()) Host.Call(Engine);
    Engine.Poll();
  }
  return Host.Calls;
}
