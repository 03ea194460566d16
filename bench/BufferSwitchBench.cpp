// The cost of one whole buffer switch (input conversion, limiter, the
// engine's handler while measuring, output conversion) with 64-sample
// buffers at 48 kHz, as a share of the buffer's duration. Prints
//   bufferswitch channels=<in>x<out> bs=<n> ns=<t> share=<percent>
// The target is below 0.5 % for 2 x 2.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "asio/AsioDriverBackends.h"
#include "asio/AsioHost.h"
#include "asio/SampleConversion.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

namespace {
constexpr int32_t kBufferSize = 64;
constexpr double kRate = 48000.0;

// A driver without a thread: the benchmark calls the host's time-info
// callback itself, and the driver's outputs return as the next inputs.
class TBenchDriver final : public IASIODriver {
public:
  TBenchDriver(int32_t Inputs, int32_t Outputs) : FInputs(Inputs), FOutputs(Outputs) {}

  ASIOTime* Switch() {
    FTime.timeInfo.samplePosition = Int64ToSamples(FPosition);
    FPosition += kBufferSize;
    const std::size_t half = kBufferSize * 4;
    for (std::size_t c = 0; c < FIn.size() && c < FOut.size(); ++c)
      std::memcpy(FIn[c].data() + FIndex * half, FOut[c].data() + (1 - FIndex) * half, half);
    ASIOTime* result =
        FCallbacks->bufferSwitchTimeInfo(FCallbacks->context, &FTime, FIndex, ASIOTrue);
    FIndex = 1 - FIndex;
    return result;
  }

  ASIOBool init(void*) override { return ASIOTrue; }
  void getDriverName(char* name) override { std::strcpy(name, "Bench"); }
  int32_t getDriverVersion() override { return 1; }
  void getErrorMessage(char* string) override { string[0] = '\0'; }
  ASIOError start() override { return ASE_OK; }
  ASIOError stop() override { return ASE_OK; }
  ASIOError getChannels(int32_t* in, int32_t* out) override {
    *in = FInputs;
    *out = FOutputs;
    return ASE_OK;
  }
  ASIOError getLatencies(int32_t* in, int32_t* out) override {
    *in = kBufferSize;
    *out = kBufferSize;
    return ASE_OK;
  }
  ASIOError getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred,
                          int32_t* granularity) override {
    *minSize = *maxSize = *preferred = kBufferSize;
    *granularity = 0;
    return ASE_OK;
  }
  ASIOError canSampleRate(ASIOSampleRate) override { return ASE_OK; }
  ASIOError getSampleRate(ASIOSampleRate* rate) override {
    *rate = kRate;
    return ASE_OK;
  }
  ASIOError setSampleRate(ASIOSampleRate) override { return ASE_OK; }
  ASIOError getClockSources(ASIOClockSource*, int32_t* count) override {
    *count = 0;
    return ASE_OK;
  }
  ASIOError setClockSource(int32_t) override { return ASE_OK; }
  ASIOError getSamplePosition(ASIOSamples*, ASIOTimeStamp*) override { return ASE_NotPresent; }
  ASIOError getChannelInfo(ASIOChannelInfo* info) override {
    info->type = ASIOSTInt32LSB; // the common type, through its SSE variant
    info->name[0] = '\0';
    return ASE_OK;
  }
  ASIOError createBuffers(ASIOBufferInfo* infos, int32_t count, int32_t size,
                          ASIOCallbacks* callbacks) override {
    for (int32_t i = 0; i < count; ++i) {
      auto& buffers = infos[i].isInput ? FIn : FOut;
      buffers.emplace_back(static_cast<std::size_t>(size) * 4 * 2, 0);
      infos[i].buffers[0] = buffers.back().data();
      infos[i].buffers[1] = buffers.back().data() + static_cast<std::size_t>(size) * 4;
    }
    FCallbacks = callbacks;
    return ASE_OK;
  }
  ASIOError disposeBuffers() override { return ASE_OK; }
  ASIOError controlPanel() override { return ASE_NotPresent; }
  ASIOError future(int32_t, void*) override { return ASE_NotPresent; }
  ASIOError outputReady() override { return ASE_NotPresent; }

private:
  int32_t FInputs, FOutputs;
  std::vector<std::vector<unsigned char>> FIn, FOut;
  ASIOCallbacks* FCallbacks = nullptr;
  ASIOTime FTime{};
  int64_t FPosition = 0;
  int32_t FIndex = 0;
};

TBenchDriver* gDriver = nullptr;

void BufferSwitch(benchmark::State& State, int32_t Channels) {
  TScopedAsioDriverBackends backends(
      {TAsioDriverBackend{"bench",
                          0,
                          {},
                          [](TAsioDriverList& list) {
                            list.push_back({{}, "Bench", "bench:x"});
                          },
                          [Channels](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
                            auto driver = std::make_unique<TBenchDriver>(Channels, Channels);
                            gDriver = driver.get();
                            return driver;
                          }}});
  TTimeDomain sweep, recording, noise;
  for (TTimeDomain* d : {&sweep, &recording, &noise}) {
    d->SetMaximumTime(8192);
    d->Channels().Add();
  }
  sweep.SetMaximumTime(static_cast<TFrame>(30 * kRate)); // 30 s: long runs between restarts
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 48000.0f, 0.45f);

  TASIOHost host; // the main window's settings
  host.SetPreventClipping(TPreventClipping::pcDigital);
  host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  host.SetDriverIndex(0);
  host.SetInputChannelOffset(static_cast<uint16_t>(Channels - 1));
  host.SetOutputChannelOffset(static_cast<uint16_t>(Channels - 1));
  TAsioMeasurementHost measurementHost(host);
  TMeasurementEngine engine(measurementHost, sweep, recording, noise);
  engine.Settings().NoiseFloorSeconds = 0;
  engine.Settings().MaximumLengthSeconds = 0;
  engine.Settings().Repetitions = 1000;
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    engine.ASIOHostBufferSwitch(sender, in, out);
  };
  // The engine's stop falls due on this clock, which the restarts advance.
  TMeasurementEngine::TClock::time_point now{};
  engine.SetClock([&now] { return now; });
  const auto end = [&] {
    engine.Poll();
    now += TMeasurementEngine::kStopDelay;
    engine.Poll();
  };
  engine.StartMeasurement();
  for (auto _ : State) {
    benchmark::DoNotOptimize(gDriver->Switch());
    if (engine.State() != TMeasurementState::msMeasuring) {
      State.PauseTiming();
      end();
      engine.StartMeasurement();
      State.ResumeTiming();
    }
  }
  host.SetActive(false);
  end();
}
} // namespace

int main(int argc, char** argv) {
  const int32_t channelCounts[] = {2, 32};
  for (int32_t channels : channelCounts)
    benchmark::RegisterBenchmark(("bufferswitch/" + std::to_string(channels)).c_str(), BufferSwitch,
                                 channels);
  TBenchSummary summary;
  if (!RunBenchmarks(argc, argv, summary)) return 1;
  const double bufferNs = 1e9 * kBufferSize / kRate;
  for (int32_t channels : channelCounts) {
    const double ns = summary.Nanoseconds("bufferswitch/" + std::to_string(channels));
    if (ns <= 0) continue;
    std::printf("bufferswitch channels=%dx%d bs=%d ns=%.1f share=%.3f\n", channels, channels,
                kBufferSize, ns, 100.0 * ns / bufferNs);
  }
  return 0;
}
