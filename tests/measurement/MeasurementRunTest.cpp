// A measurement run takes its request once, at the start, and follows it to
// the end: the result goes under the number claimed for "?", at the take's rate, with the finish
// options asked for; a result that cannot be written there starts nothing. libsndfile reads what
// was saved.
#include "measurement/MeasurementRun.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "measurement/ResultFileName.h"
#include "signal/Generators.h"
#include "support/SndfileOracle.h"

namespace fs = std::filesystem;

namespace {
struct TRunRig {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime, IRTime;
  TLoopbackTestHost Host{256, 48000, 128, 128, 256};
  TRecordingView View;
  TMeasurementRun Run{Host, SweepTime, TimeDomain, NoiseFloorTime, IRTime, View};
  fs::path Folder = fs::temp_directory_path() / ("zezavo-run-" + std::to_string(getpid()));

  TRunRig() {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime, &IRTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(4096);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 48000.0f, 0.5f);
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  ~TRunRig() { fs::remove_all(Folder); }

  TMeasurementRequest Request(const std::string& Name) const {
    TMeasurementRequest request;
    request.Take.NoiseFloorSeconds = 0;
    request.Take.MaximumLengthSeconds = 1;
    request.Take.Repetitions = 2;
    request.Finish.Normalize = false;
    TResultTarget result;
    result.FileName = (Folder / Name).string();
    result.SampleRate = 44100; // a writer left at another rate
    result.BitsPerSample = 32;
    result.Float = true;
    request.Finish.Result = result;
    return request;
  }
  void RunToTheEnd() {
    Run.Engine().SetClock([this] { return Host.Now(); });
    while (Run.Busy() && Host.Calls < 100000) {
      if (Host.Active()) Host.Call(Run.Engine());
      Run.Poll();
    }
  }
};
} // namespace

TEST(MeasurementRun, TheTakeFollowsItsRequestToTheEnd) {
  TRunRig rig;
  { std::ofstream(rig.Folder / "ir1.wav") << "taken"; }
  rig.Run.Start(rig.Request("ir?.wav"));
  const std::string name = (rig.Folder / "ir2.wav").string();
  EXPECT_EQ(rig.Run.ResultFileName(), name);
  // Claimed while the take runs: another run takes the next number.
  EXPECT_EQ(ResolveResultFileName((rig.Folder / "ir?.wav").string()),
            (rig.Folder / "ir3.wav").string());
  // The request as taken, its name resolved.
  EXPECT_EQ(rig.Run.Request().Finish.Result->FileName, name);
  EXPECT_EQ(rig.Run.Request().Take.Repetitions, 2);
  rig.RunToTheEnd();
  ASSERT_FALSE(rig.Run.Busy());
  EXPECT_TRUE(rig.View.Errors.empty()) << rig.View.Errors.front();
  EXPECT_EQ(rig.Run.Engine().Repetition(), 2);

  const TSndfileRead saved = ReadWithSndfile(name);
  ASSERT_FALSE(saved.Samples.empty());
  // At the take's rate, not the writer's; as 32-bit float, unnormalised:
  // the loop-back's response is a unit impulse.
  EXPECT_EQ(saved.Info.samplerate, 48000);
  EXPECT_EQ(saved.Info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  EXPECT_NEAR(saved.Samples[0], 1.0f, 1e-3);
  // The number is given back once the take is over.
  EXPECT_FALSE(fs::exists(ResultClaimFileName(name)));
  EXPECT_EQ(ResolveResultFileName((rig.Folder / "ir?.wav").string()),
            (rig.Folder / "ir3.wav").string());
}

// Neither a result that cannot be written nor a gear at another rate than
// the device starts anything, or claims a number.
TEST(MeasurementRun, ARequestThatCannotBeMetStartsNothing) {
  TRunRig rig;
  TMeasurementRequest request = rig.Request("ir?.wav");
  request.Finish.Result->FileName = (rig.Folder / "no-such-folder" / "ir?.wav").string();
  EXPECT_THROW(rig.Run.Start(request), EMeasurementError);
  request = rig.Request("ir?.wav");
  auto gear = std::make_shared<TGearResponse>();
  gear->FileName = "gear.wav";
  gear->Samples = {1.0f};
  gear->Rate = 44100;
  request.Finish.Gear = gear;
  try {
    rig.Run.Start(request);
    ADD_FAILURE() << "a gear at 44100 Hz started a take at 48000 Hz";
  } catch (const EMeasurementError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("runs at 44100 Hz, the device at 48000 Hz"));
  }
  EXPECT_FALSE(rig.Run.Busy());
  EXPECT_FALSE(rig.Host.Active());
  EXPECT_EQ(rig.Host.Calls, 0);
  EXPECT_TRUE(fs::is_empty(rig.Folder));
  request.Finish.Gear.reset();
  // Without a result the take runs and saves nothing.
  request.Finish.Result.reset();
  rig.Run.Start(request);
  rig.RunToTheEnd();
  EXPECT_TRUE(rig.View.Errors.empty());
  EXPECT_TRUE(fs::is_empty(rig.Folder));
}
