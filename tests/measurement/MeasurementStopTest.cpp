// A user's stop: the take ends at once wherever it is, the host is
// deactivated, nothing is deconvolved or saved, and the next take runs as
// if none had been stopped.
#include "measurement/MeasurementEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "ThreadedLoopbackHost.h"
#include "signal/Generators.h"

namespace {
struct TStopRig {
  TTimeDomain Sweep, Recording, Noise;
  TLoopbackTestHost Host{256, 44100, 0, 0, 256};
  TRecordingView View;
  TRecordingFinish Finish{View};
  TMeasurementEngine Engine{Host, Sweep, Recording, Noise};
  TStopRig() {
    for (TTimeDomain* d : {&Sweep, &Recording, &Noise}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    Sweep.SetMaximumTime(4096);
    GenerateLogSweep(Sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    Engine.SetView(&View);
    Engine.SetFinishStep(&Finish);
    Engine.SetClock([this] { return Host.Now(); });
    Engine.Settings().MaximumLengthSeconds = 1;
    Engine.Settings().SaveResult = true;
  }
  // Buffer calls (and polls) until Until holds or the take is over.
  void RunUntil(const std::function<bool()>& Until, bool Poll = true) {
    while (Engine.Busy() && !Until() && Host.Calls < 100000) {
      if (Host.Active()) Host.Call(Engine);
      if (Poll) Engine.Poll();
    }
  }
};
} // namespace

TEST(MeasurementStop, EndsTheTakeWhereverItIsAndSavesNothing) {
  struct TCase {
    const char* Moment;
    int32_t NoiseSeconds;
    int32_t Repetitions;
    // Runs the take to the moment of the stop.
    std::function<void(TStopRig&)> RunTo;
  };
  const TCase cases[] = {
      {"in the noise phase", 1, 1,
       [](TStopRig& r) { r.RunUntil([&] { return r.Host.Calls == 20; }); }},
      {"in the second of three repetitions", 0, 3,
       [](TStopRig& r) { r.RunUntil([&] { return r.Engine.Repetition() == 1; }); }},
      // The last repetition has ended in a buffer call, the window has not
      // yet polled: the finish request is pending and must be dropped.
      {"before the window learns of the end", 0, 1,
       [](TStopRig& r) { r.RunUntil([&] { return r.Engine.Finishing(); }, false); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Moment);
    TStopRig rig;
    rig.Engine.Settings().NoiseFloorSeconds = c.NoiseSeconds;
    rig.Engine.Settings().Repetitions = c.Repetitions;
    rig.Engine.StartMeasurement();
    c.RunTo(rig);
    ASSERT_TRUE(rig.Engine.Busy());
    ASSERT_TRUE(rig.Host.Active());

    EXPECT_TRUE(rig.Engine.Stop());
    EXPECT_FALSE(rig.Host.Active());
    EXPECT_FALSE(rig.Engine.Busy());
    EXPECT_FALSE(rig.Engine.Finishing());
    EXPECT_EQ(rig.Engine.State(), TMeasurementState::msIdle);
    EXPECT_FALSE(rig.View.Running);
    EXPECT_EQ(rig.View.Statuses.back(), "Stopped");
    EXPECT_EQ(rig.View.Progress.back(), 0);
    EXPECT_TRUE(rig.View.Errors.empty());
    // Later polls find nothing left of the take.
    const std::size_t statuses = rig.View.Statuses.size();
    rig.Engine.Poll();
    EXPECT_EQ(rig.View.Statuses.size(), statuses);
    EXPECT_EQ(rig.Finish.Deconvolutions, 0);
    EXPECT_EQ(rig.Finish.Saves, 0);

    // The next take is whole.
    rig.Engine.Settings().NoiseFloorSeconds = 0;
    rig.Engine.Settings().Repetitions = 1;
    rig.Engine.StartMeasurement();
    RunMeasurement(rig.Engine, rig.Host, rig.View);
    EXPECT_FALSE(rig.Engine.Busy());
    EXPECT_EQ(rig.Finish.Deconvolutions, 1);
    EXPECT_EQ(rig.Finish.Saves, 1);
    EXPECT_EQ(rig.Engine.Repetition(), 1);
  }
}

// Once the finish step has run, the result is saved: a stop then only
// brings the host's stop forward and says nothing of a stop.
TEST(MeasurementStop, AfterTheResultIsSavedOnlyTheHostStops) {
  TStopRig rig;
  rig.Engine.Settings().NoiseFloorSeconds = 0;
  rig.Engine.Settings().Repetitions = 1;
  rig.Engine.StartMeasurement();
  rig.RunUntil([&] { return rig.Finish.Saves == 1; });
  ASSERT_TRUE(rig.Engine.Busy());
  ASSERT_TRUE(rig.Host.Active());
  EXPECT_FALSE(rig.Engine.Stop());
  EXPECT_FALSE(rig.Host.Active());
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_FALSE(rig.View.Running);
  EXPECT_THAT(rig.View.Statuses, ::testing::Not(::testing::Contains("Stopped")));
  EXPECT_FALSE(rig.Engine.Stop()); // nothing runs
}

// With a driver thread of its own calling as fast as it can, a stop at any
// moment of the take leaves no call running and nothing finished.
TEST(MeasurementStop, StopsADriverThreadMidCall) {
  TTimeDomain sweep, recording, noise;
  for (TTimeDomain* d : {&sweep, &recording, &noise}) {
    d->SetMaximumTime(8192);
    d->Channels().Add();
  }
  sweep.SetMaximumTime(4096);
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  TThreadedLoopbackHost host(64, 44100, 64);
  TRecordingView view;
  TRecordingFinish finish(view);
  TMeasurementEngine engine(host, sweep, recording, noise);
  host.OnBufferSwitch = [&](TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
    engine.ASIOHostBufferSwitch(&host, In, Out);
  };
  engine.SetView(&view);
  engine.SetFinishStep(&finish);
  engine.Settings().NoiseFloorSeconds = 0;
  engine.Settings().MaximumLengthSeconds = 0;
  engine.Settings().Repetitions = 99;
  engine.Settings().SaveResult = true;
  for (int64_t calls : {1, 10, 100, 1000}) {
    SCOPED_TRACE(calls);
    const int64_t start = host.Calls();
    engine.StartMeasurement();
    while (host.Calls() < start + calls) {
    }
    EXPECT_TRUE(engine.Stop());
    const int64_t after = host.Calls();
    EXPECT_FALSE(host.Active());
    EXPECT_FALSE(engine.Busy());
    engine.Poll();
    EXPECT_EQ(host.Calls(), after);
    EXPECT_EQ(finish.Deconvolutions + finish.Saves, 0);
    EXPECT_EQ(view.Statuses.back(), "Stopped");
  }
}

namespace {
// The finish step, with a look inside while it runs.
class TProbingFinish : public IFinishStep {
public:
  std::function<void()> During;
  int Saves = 0;
  void Deconvolve(const TFinishInput&) override {
    if (During) During();
  }
  void SaveResult(const TFinishInput&) override { ++Saves; }
};
} // namespace

// A call the take's state does not take is refused and changes nothing: a
// second start in any state of a take (within the finish step too), a poll
// re-entered from the finish step, a stop once the result is on its way.
// A stop before that ends the take unsaved.
TEST(MeasurementState, CallsInTheWrongStateAreRefused) {
  using enum TMeasurementState;
  struct TCase {
    TMeasurementState State;
    bool StopEndsTheTake; // what Stop() returns in it
  };
  for (const TCase c : {TCase{msNoiseFloor, true}, TCase{msMeasuring, true}, TCase{msEnded, true},
                        TCase{msFinishing, false}, TCase{msStopping, false}}) {
    SCOPED_TRACE(static_cast<int>(c.State));
    TStopRig rig;
    rig.Engine.Settings().NoiseFloorSeconds = 1;
    TProbingFinish finish;
    rig.Engine.SetFinishStep(&finish);
    bool probed = false;
    const auto probe = [&] {
      probed = true;
      ASSERT_EQ(rig.Engine.State(), c.State);
      EXPECT_THROW(rig.Engine.StartMeasurement(), EMeasurementError);
      // A poll runs the finish step of an ended take; re-entered from the
      // finish step, nothing.
      if (c.State != msEnded) rig.Engine.Poll();
      EXPECT_EQ(rig.Engine.State(), c.State);
      EXPECT_TRUE(rig.Host.Active());
      EXPECT_EQ(rig.Engine.Stop(), c.StopEndsTheTake);
    };
    rig.Engine.StartMeasurement();
    if (c.State == msFinishing) {
      finish.During = probe;
      rig.RunUntil([] { return false; });
    } else {
      // Unpolled, the ended take waits for its finish step.
      rig.RunUntil([&] { return rig.Engine.State() == c.State; }, c.State != msEnded);
      probe();
    }
    EXPECT_TRUE(probed);
    EXPECT_FALSE(rig.Engine.Busy());
    EXPECT_FALSE(rig.Host.Active());
    EXPECT_FALSE(rig.View.Running);
    EXPECT_EQ(finish.Saves, c.StopEndsTheTake ? 0 : 1);
    EXPECT_EQ(rig.View.Statuses.back() == "Stopped", c.StopEndsTheTake);
  }
  // Between takes a stop finds nothing to stop and says nothing.
  TStopRig rig;
  const std::size_t statuses = rig.View.Statuses.size();
  EXPECT_FALSE(rig.Engine.Stop());
  rig.Engine.Poll();
  EXPECT_EQ(rig.View.Statuses.size(), statuses);
  EXPECT_EQ(rig.Engine.State(), msIdle);
}
