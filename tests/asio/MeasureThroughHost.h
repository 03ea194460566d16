#pragma once
// Measuring through a real host as the command line and the window will:
// the round trip first, then an engine measurement aligned by it. An xrun
// spoils a take (and is reported as such); on a loaded machine (load near the
// core count) several in a row are common, so these measure again, as a user
// would, a bounded number of times.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Deconvolution.h"
#include "asio/AsioHost.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/DeviceFaultWatch.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/RoundTripLatency.h"
#include "measurement/WindowLoop.h"
#include "signal/Generators.h"

inline constexpr int kTakes = 12;
inline constexpr float kExcitationLevel = 0.25f;

inline TRoundTripLatency MeasureLatency(TASIOHost& Host) {
  TRoundTripLatency result;
  for (int take = 0; take < kTakes; ++take) {
    result = MeasureRoundTripLatency(Host);
    if (result.Found || result.Xruns == 0) break;
  }
  return result;
}

struct TMeasurement {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime;
  explicit TMeasurement(uint32_t ExcitationLength) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(ExcitationLength);
    // 20 Hz to 24 kHz at 48 kHz.
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 48000.0f, 0.5f);
    for (float& s : SweepTime.Channels().Items(0).ChannelData)
      s *= kExcitationLevel;
  }
  const TSingleArray& Excitation() const { return SweepTime.Channels().Items(0).ChannelData; }
  const TSingleArray& Recording() const { return TimeDomain.Channels().Items(0).ChannelData; }
};

// One take's engine on Host, into M's containers: no noise floor, no
// length limit, Repetitions repetitions.
struct TTakeOnHost {
  TRecordingView View;
  TAsioMeasurementHost MeasurementHost;
  TMeasurementEngine Engine;
  TTakeOnHost(TASIOHost& Host, TMeasurement& M, int32_t Repetitions)
      : MeasurementHost(Host),
        Engine(MeasurementHost, M.SweepTime, M.TimeDomain, M.NoiseFloorTime) {
    Engine.SetView(&View);
    Engine.Settings().NoiseFloorSeconds = 0;
    Engine.Settings().MaximumLengthSeconds = 0;
    Engine.Settings().Repetitions = Repetitions;
  }
};

// One engine measurement on Host, repeated while an xrun spoils it.
inline bool Measure(TASIOHost& Host, TMeasurement& M, TFrame AdditionalLatency) {
  for (int take = 0; take < kTakes; ++take) {
    TTakeOnHost run(Host, M, 1);
    TMeasurementEngine& engine = run.Engine;
    engine.Settings().AdditionalLatency = AdditionalLatency;
    Host.OnBufferSwitch = [&](TASIOHost* Sender, TArrayOfSingleArray& In,
                              TArrayOfSingleArray& Out) {
      engine.ASIOHostBufferSwitch(Sender, In, Out);
    };
    TDeviceFaultWatch faults;
    faults.Start();
    engine.StartMeasurement();
    const bool ended = RunWindowLoop(engine, Host, run.View, std::chrono::seconds(60));
    Host.OnBufferSwitch = nullptr;
    if (!ended) return false;
    if (!faults.Spoiled()) return true;
  }
  return false;
}

// A chain that copies samples unchanged, measured at its real delay, gives
// back a unit impulse at 0 and nothing else.
inline void ExpectCleanImpulse(const TMeasurement& M) {
  ASSERT_GE(M.Recording().size(), M.Excitation().size());
  const std::vector<double> h = RecoverImpulse(M.Recording(), M.Excitation(), 4096);
  EXPECT_NEAR(h[0], 1.0, 1e-4);
  double rest = 0.0;
  for (std::size_t i = 1; i < h.size(); ++i)
    rest = std::max(rest, std::fabs(h[i]));
  EXPECT_LT(rest, 1e-4) << "an impulse at the measured delay, nothing else";
}
