// The buffer handler must not allocate in steady state: count every heap
// allocation made while it runs.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

#include "LoopbackTestHost.h"
#include "MultiInputTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

namespace {
std::atomic<bool> gCounting{false};
} // namespace

bool ShouldCountAllocation() {
  return gCounting.load(std::memory_order_relaxed);
}

namespace {
// The containers, with a 16384-sample log sweep as the excitation.
struct TContainers {
  TTimeDomain Sweep, Recording, Noise;
  TContainers() {
    for (TTimeDomain* d : {&Sweep, &Recording, &Noise}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    Sweep.SetMaximumTime(16384);
    GenerateLogSweep(Sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  }
};

// Runs a started measurement to its end, counting what the buffer calls
// allocate (the test hosts themselves allocate nothing per call); returns
// the number of calls.
template <typename THost>
long RunCounting(TMeasurementEngine& Engine, THost& Host) {
  long calls = 0;
  while (Engine.Busy() && calls < 100000) {
    if (Host.Active()) {
      gCounting = true;
      Host.Call(Engine);
      gCounting = false;
      ++calls;
    }
    Engine.Poll();
  }
  return calls;
}
} // namespace

TEST(MeasurementEngineRealtime, BufferCallsDoNotAllocate) {
  for (int32_t maxLength : {0, 3}) {
    TContainers c;
    TLoopbackTestHost host(128, 44100, 64, 64, 128);
    host.Source = [](int64_t t) { return t % 7 == 0 ? 1e-4f : 0.0f; };
    TRecordingView view;
    TRecordingFinish finish(view);
    TMeasurementEngine engine(host, c.Sweep, c.Recording, c.Noise);
    engine.SetView(&view);
    engine.SetFinishStep(&finish);
    engine.Settings().NoiseFloorSeconds = 1;
    engine.Settings().Repetitions = 3;
    engine.Settings().MaximumLengthSeconds = maxLength;
    engine.StartMeasurement();
    const long calls = RunCounting(engine, host);
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.Repetition(), 3);
    EXPECT_GT(calls, 1000);
    EXPECT_EQ(gAllocations.load(), 0) << "max length " << maxLength;
    gAllocations = 0;
  }
}

// The same for every channel count a driver may offer: each recorded input
// has its own noise floor, envelope and statistics, and each output of the
// playback its part of the excitation, all sized before the host starts.
TEST(MeasurementEngineRealtime, BufferCallsDoNotAllocateForManyInputs) {
  for (int32_t channels : {8, 32}) {
    TContainers c;
    std::vector<TInputPath> paths;
    std::vector<int32_t> inputs;
    for (int32_t c = 0; c < channels; ++c) {
      paths.push_back({1.0f / static_cast<float>(c + 1), 128 + c, {}});
      inputs.push_back(channels - 1 - c);
    }
    paths.front().Source = [](int64_t t) { return t % 7 == 0 ? 1e-4f : 0.0f; };
    // Each input hears an output of its own; the excitation plays on
    // every one, each from its own start, as overlapped sweeps do.
    std::vector<TPlayedOutput> playback;
    for (int32_t c = 0; c < channels; ++c) {
      paths[static_cast<std::size_t>(c)].Output = c;
      playback.push_back({c, 1000 * c});
    }
    TMultiInputTestHost host(128, 44100, 64, 64, paths);
    TRecordingView view;
    TRecordingFinish finish(view);
    TMeasurementEngine engine(host, c.Sweep, c.Recording, c.Noise);
    engine.SetView(&view);
    engine.SetFinishStep(&finish);
    engine.Settings().NoiseFloorSeconds = 1;
    engine.Settings().Repetitions = 2;
    engine.Settings().MaximumLengthSeconds = 0;
    engine.Settings().Inputs = inputs;
    // The last input is the reference: it records like the others.
    engine.Settings().ReferenceInput = 0;
    engine.Settings().Playback = playback;
    engine.SetClock([&host] { return host.Now(); });
    engine.StartMeasurement();
    const long calls = RunCounting(engine, host);
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.Repetition(), 2);
    EXPECT_EQ(c.Recording.Channels().Count(), channels);
    EXPECT_GT(calls, 500);
    EXPECT_EQ(gAllocations.load(), 0) << channels << " channels";
    gAllocations = 0;
  }
}
