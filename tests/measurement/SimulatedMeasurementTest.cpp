// A whole measurement with real threads: the engine on the host, the
// simulated loopback delivering buffers from its own thread.
#include <cmath>

#include <gtest/gtest.h>

#include "WindowLoop.h"
#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/LoopbackTestHost.h"
#include "signal/Generators.h"

namespace {
struct TContainers {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime;
  TContainers(uint32_t ExcitationLength) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(ExcitationLength);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  }
  const TSingleArray& Recording() const { return TimeDomain.Channels().Items(0).ChannelData; }
};

void Configure(TMeasurementEngine& Engine) {
  Engine.Settings().NoiseFloorSeconds = 0;
  Engine.Settings().MaximumLengthSeconds = 0;
  Engine.Settings().Repetitions = 2;
}

// The window's host settings.
void SetUpLikeTheWindow(TASIOHost& Host) {
  Host.SetPreventClipping(TPreventClipping::pcDigital);
  Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  Host.SetPreFillInBuffer(TBufferPreFill::bpfNone);
}

struct TCase {
  ASIOSampleType Type;
  float Tolerance; // per sample, against the test loop's float recording
};
void PrintTo(const TCase& Case, std::ostream* Out) {
  *Out << SampleTypeName(Case.Type);
}
} // namespace

class SimulatedMeasurement : public ::testing::TestWithParam<TCase> {};

TEST_P(SimulatedMeasurement, RecordsWhatTheTestLoopRecords) {
  const TCase c = GetParam();
  constexpr int32_t kBuffer = 256;
  constexpr float kGain = 0.5f;
  TSimulatedLoopbackSettings settings;
  settings.SampleType = c.Type;
  settings.BufferSize = kBuffer;
  settings.ExtraInputLatency = 19;
  settings.ExtraOutputLatency = 45;
  settings.Room = {kGain};
  settings.NoiseLevel = -200.0f;
  settings.RealTime = false;
  SetSimulatedLoopbackSettings(settings);

  // The reference: the foundation's test loop with the same delay and gain.
  TContainers expected(4096);
  TLoopbackTestHost loop(kBuffer, 44100, kBuffer + 19, kBuffer + 45, 2 * kBuffer + 64);
  loop.Gain = kGain;
  TRecordingView loopView;
  TMeasurementEngine loopEngine(loop, expected.SweepTime, expected.TimeDomain,
                                expected.NoiseFloorTime);
  loopEngine.SetView(&loopView);
  Configure(loopEngine);
  loopEngine.StartMeasurement();
  RunMeasurement(loopEngine, loop, loopView);
  ASSERT_FALSE(loopEngine.Busy());

  TContainers actual(4096);
  TASIOHost host;
  SetUpLikeTheWindow(host);
  host.SetDriverName(kSimulatedLoopbackName);
  ASSERT_TRUE(host.BuffersCreated());
  TRecordingView view;
  TAsioMeasurementHost measurementHost(host);
  TMeasurementEngine engine(measurementHost, actual.SweepTime, actual.TimeDomain,
                            actual.NoiseFloorTime);
  engine.SetView(&view);
  Configure(engine);
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    engine.ASIOHostBufferSwitch(sender, in, out);
  };
  engine.StartMeasurement();
  ASSERT_TRUE(RunWindowLoop(engine, host, view));
  EXPECT_FALSE(host.Active());
  EXPECT_EQ(engine.Repetition(), 2);
  EXPECT_EQ(engine.TotalLatency(), loopEngine.TotalLatency());

  // The envelope falls from 1.0 to the -80 dB default in about 92,100 samples.
  ASSERT_GT(expected.Recording().size(), 90000u);
  ASSERT_EQ(actual.Recording().size(), expected.Recording().size());
  for (std::size_t i = 0; i < expected.Recording().size(); ++i)
    ASSERT_NEAR(actual.Recording()[i], expected.Recording()[i], c.Tolerance) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(SampleTypes, SimulatedMeasurement,
                         ::testing::Values(TCase{ASIOSTFloat32LSB, 0.0f},
                                           TCase{ASIOSTInt32LSB, 1.5f / 2147483647.0f},
                                           TCase{ASIOSTInt24MSB, 1.5f / 8388607.0f}),
                         [](const auto& info) {
                           return std::string(SampleTypeName(info.param.Type));
                         });
