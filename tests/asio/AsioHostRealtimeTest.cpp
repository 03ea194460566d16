// The buffer path must not allocate: the engine measuring on the host with
// the simulated loopback, every heap allocation made on the device's thread
// counted while it runs. Its own process, for the replaced operator new.
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/WindowLoop.h"
#include "signal/Generators.h"

namespace {
// The thread whose allocations count; set from inside the buffer callback.
std::atomic<std::thread::id> gAudioThread{};
} // namespace

bool ShouldCountAllocation() {
  return std::this_thread::get_id() == gAudioThread.load(std::memory_order_relaxed);
}

namespace {
struct TOutcome {
  long Allocations;
  long Calls;
  uint16_t Repetitions;
  int32_t Recorded; // channels
};

// A whole measurement (noise phase, three repetitions) on the simulated
// device with the built-in room, a nonlinearity and noise, recording all of
// its Channels inputs (a room of as many channels, the last one the timing
// reference, when there are more than two). AllocateInHandler proves that
// the counter sees what the audio thread allocates.
TOutcome Measure(ASIOSampleType Type, bool AllocateInHandler, int32_t Channels = 2) {
  TSimulatedLoopbackSettings settings;
  settings.SampleType = Type;
  settings.RealTime = false;
  settings.Nonlinearity = {0.1, 0.05};
  settings.InputChannels = settings.OutputChannels = Channels;
  if (Channels > 2) {
    settings.Room = {0.5f, 0.0f, 0.1f};
    for (int32_t c = 1; c < Channels; ++c)
      settings.FurtherRoomChannels.push_back({0.0f, 0.25f / static_cast<float>(c)});
  }
  SetSimulatedLoopbackSettings(settings);

  TTimeDomain sweep, recording, noise;
  for (TTimeDomain* d : {&sweep, &recording, &noise}) {
    d->SetMaximumTime(8192);
    d->Channels().Add();
  }
  sweep.SetMaximumTime(16384);
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);

  TASIOHost host;
  host.SetPreventClipping(TPreventClipping::pcDigital);
  host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  host.SetDriverName(kSimulatedLoopbackName);
  TRecordingView view;
  TRecordingFinish finish(view);
  TAsioMeasurementHost measurementHost(host);
  TMeasurementEngine engine(measurementHost, sweep, recording, noise);
  engine.SetView(&view);
  engine.SetFinishStep(&finish);
  engine.Settings().NoiseFloorSeconds = 1;
  engine.Settings().Repetitions = 3;
  engine.Settings().MaximumLengthSeconds = 0;
  for (int32_t c = 0; c < Channels && Channels > 2; ++c)
    engine.Settings().Inputs.push_back(c);
  if (Channels > 2) engine.Settings().ReferenceInput = Channels - 1;
  std::atomic<long> calls{0};
  std::vector<int>* leak = nullptr;
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    gAudioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    engine.ASIOHostBufferSwitch(sender, in, out);
    if (AllocateInHandler && !leak) leak = new std::vector<int>(3);
    calls.fetch_add(1, std::memory_order_relaxed);
  };
  gAllocations = 0;
  engine.StartMeasurement();
  EXPECT_TRUE(RunWindowLoop(engine, host, view));
  gAudioThread.store(std::thread::id{});
  delete leak;
  return {gAllocations.load(), calls.load(), engine.Repetition(), recording.Channels().Count()};
}
} // namespace

TEST(AsioHostRealtime, BufferPathDoesNotAllocate) {
  for (ASIOSampleType type : {ASIOSTInt32LSB, ASIOSTInt24MSB, ASIOSTFloat64LSB}) {
    const TOutcome outcome = Measure(type, false);
    EXPECT_EQ(outcome.Repetitions, 3) << SampleTypeName(type);
    EXPECT_GT(outcome.Calls, 1000) << SampleTypeName(type);
    EXPECT_EQ(outcome.Allocations, 0) << SampleTypeName(type);
  }
}

// Every input the device offers, recorded at once.
TEST(AsioHostRealtime, BufferPathDoesNotAllocateForManyChannels) {
  for (int32_t channels : {8, 32}) {
    const TOutcome outcome = Measure(ASIOSTInt32LSB, false, channels);
    EXPECT_EQ(outcome.Repetitions, 3) << channels;
    EXPECT_EQ(outcome.Recorded, channels);
    EXPECT_GT(outcome.Calls, 1000) << channels;
    EXPECT_EQ(outcome.Allocations, 0) << channels << " channels";
  }
  SetSimulatedLoopbackSettings({});
}

TEST(AsioHostRealtime, TheCounterSeesAnAllocationOnTheAudioThread) {
  const TOutcome outcome = Measure(ASIOSTInt32LSB, true);
  EXPECT_EQ(outcome.Repetitions, 3);
  EXPECT_GE(outcome.Allocations, 1);
}
