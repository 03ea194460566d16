#pragma once
// Stands in for the audio host: calls the engine's buffer handler with one
// input and one output array of BS floats and feeds the output back into the
// input exactly Delay samples later. Also a recording view and finish step,
// and a driver loop that plays the window thread's part (polling on the
// host's own clock, which its buffer calls advance).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "measurement/MeasurementEngine.h"

class TLoopbackTestHost : public IMeasurementHost {
public:
  TLoopbackTestHost(int32_t BufferSize, double SampleRate, int32_t InputLatency,
                    int32_t OutputLatency, int32_t Delay)
      : FBufferSize(BufferSize), FSampleRate(SampleRate), FInputLatency(InputLatency),
        FOutputLatency(OutputLatency), FDelay(Delay),
        FRing(static_cast<std::size_t>(Delay + BufferSize), 0.0f),
        In(1, TSingleArray(static_cast<std::size_t>(BufferSize))),
        Out(1, TSingleArray(static_cast<std::size_t>(BufferSize))) {}

  int32_t BufferSize() const override { return FBufferSize; }
  double SampleRate() const override { return FSampleRate; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return FInputLatency; }
  int32_t OutputLatency() const override { return FOutputLatency; }
  bool Active() const override { return FActive; }
  void SetActive(bool Value) override {
    if (Value && FailToStart) return;
    FActive = Value;
  }

  // The input is Gain x (output delayed by Delay) + Source(time). Gain may
  // follow the repetition the engine is in.
  float Gain = 1.0f;
  std::vector<float> GainPerRepetition;
  std::function<float(int64_t)> Source;
  bool FailToStart = false;

  // One buffer call at the current time.
  void Call(TMeasurementEngine& Engine) {
    const float gain = Engine.Repetition() < GainPerRepetition.size()
                           ? GainPerRepetition[Engine.Repetition()]
                           : Gain;
    const auto ringSize = static_cast<int64_t>(FRing.size());
    for (int32_t j = 0; j < FBufferSize; ++j) {
      const int64_t t = Time + j;
      const float delayed =
          t >= FDelay ? FRing[static_cast<std::size_t>((t - FDelay) % ringSize)] : 0.0f;
      In[0][static_cast<std::size_t>(j)] = gain * delayed + (Source ? Source(t) : 0.0f);
      Out[0][static_cast<std::size_t>(j)] = 0.0f;
    }
    Engine.ASIOHostBufferSwitch(this, In, Out);
    for (int32_t j = 0; j < FBufferSize; ++j)
      FRing[static_cast<std::size_t>((Time + j) % ringSize)] = Out[0][static_cast<std::size_t>(j)];
    if (OnCalled) OnCalled(Out[0]);
    Time += FBufferSize;
    ++Calls;
  }

  // The time the buffer calls have covered, as the engine's clock.
  TMeasurementEngine::TClock::time_point Now() const {
    return TMeasurementEngine::TClock::time_point(
        std::chrono::duration_cast<TMeasurementEngine::TClock::duration>(
            std::chrono::duration<double>(static_cast<double>(Time) / FSampleRate)));
  }

  std::function<void(const TSingleArray& Output)> OnCalled;
  int64_t Time = 0;
  int64_t Calls = 0;

private:
  int32_t FBufferSize;
  double FSampleRate;
  int32_t FInputLatency, FOutputLatency, FDelay;
  bool FActive = false;
  std::vector<float> FRing;

public:
  TArrayOfSingleArray In, Out;
};

class TRecordingView : public IMeasurementView {
public:
  std::vector<std::string> Statuses, Errors;
  std::vector<int32_t> Progress;
  std::vector<TFrame> RepetitionLengths;
  bool Running = false;
  int RecordingChanges = 0;
  std::vector<std::string> Log; // everything, in order

  void SetStatus(const std::string& Text) override {
    Statuses.push_back(Text);
    Log.push_back("status " + Text);
  }
  void SetProgress(int32_t Percent) override {
    Progress.push_back(Percent);
    Log.push_back("progress " + std::to_string(Percent));
  }
  void RunStateChanged(bool Value) override {
    Running = Value;
    Log.push_back(Value ? "running" : "over");
  }
  void RecordingChanged() override { ++RecordingChanges; }
  void RepetitionEnded(TFrame Length) override { RepetitionLengths.push_back(Length); }
  void ReportError(const std::string& Message, const std::string& Reason) override {
    Errors.push_back(Message);
    Reasons.push_back(Reason);
    Log.push_back("error " + Message);
  }
  void ReportWarnings(const std::vector<std::string>& Texts) override {
    Warnings.insert(Warnings.end(), Texts.begin(), Texts.end());
    Log.push_back("warnings " + std::to_string(Texts.size()));
  }
  std::vector<std::string> Reasons, Warnings;
};

class TRecordingFinish : public IFinishStep {
public:
  explicit TRecordingFinish(TRecordingView& View) : FView(View) {}
  int Deconvolutions = 0, Saves = 0;
  std::string Throw;
  void Deconvolve(const TFinishInput&) override {
    ++Deconvolutions;
    FView.Log.push_back("deconvolve");
    if (!Throw.empty()) throw std::runtime_error(Throw);
  }
  void SaveResult(const TFinishInput&) override {
    ++Saves;
    FView.Log.push_back("save");
  }

private:
  TRecordingView& FView;
};

// Plays the window thread: polls after every buffer call, on the host's
// clock, so the engine stops the host about 10 ms of buffers after the last
// repetition. Returns the number of buffer calls.
inline int64_t RunMeasurement(TMeasurementEngine& Engine, TLoopbackTestHost& Host,
                              TRecordingView& /*View*/, int64_t MaxCalls = 100000) {
  Engine.SetClock([&Host] { return Host.Now(); });
  while (Engine.Busy() && Host.Calls < MaxCalls) {
    if (Host.Active()) Host.Call(Engine);
    Engine.Poll();
  }
  return Host.Calls;
}
