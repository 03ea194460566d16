// The finish step with several recorded channels: one excitation spectrum,
// the gear divided out of the results but not out of the timing reference,
// the shift by the reference's delay, one normalisation factor, a file with
// a channel per result, and the quality gate's warnings after "Done!".
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "MultiInputTestHost.h"
#include "measurement/FinishStep.h"
#include "signal/Generators.h"
#include "support/SndfileOracle.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {
constexpr int32_t kLatency = 256; // 128 + 128 reported

fs::path TempFile(const std::string& Name) {
  const fs::path dir =
      fs::temp_directory_path() / ("zezavo-finish-channels-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / Name;
}

struct Rig {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime, IRTime;
  TMultiInputTestHost Host;
  TRecordingView View;
  TMeasurementEngine Engine{Host, SweepTime, TimeDomain, NoiseFloorTime};
  TFinishStep Finish{IRTime, View, {{}, false, std::nullopt, {}}};
  TFinishOptions& Options = Finish.Options();

  explicit Rig(std::vector<TInputPath> Paths) : Host(256, 44100, 128, 128, std::move(Paths)) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime, &IRTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(16384);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    for (float& x : SweepTime.Channels().Items(0).ChannelData)
      x *= 0.5f;
    Engine.SetView(&View);
    Engine.SetFinishStep(&Finish);
    Engine.Settings().NoiseFloorSeconds = 0;
    Engine.Settings().MaximumLengthSeconds = 0;
  }
  void Measure(std::vector<int32_t> Inputs, int32_t Reference = -1, bool Keep = false) {
    Engine.Settings().Inputs = std::move(Inputs);
    Engine.Settings().ReferenceInput = Reference;
    Engine.Settings().KeepReference = Keep;
    Engine.Settings().SaveResult = Options.Result && !Options.Result->FileName.empty();
    Engine.StartMeasurement();
    RunMultiInputMeasurement(Engine, Host);
    ASSERT_FALSE(Engine.Busy());
  }
  const TSingleArray& IR(int32_t C) const { return IRTime.Channels().Items(C).ChannelData; }
};

float At(const TSingleArray& Samples, std::size_t I) {
  return I < Samples.size() ? Samples[I] : NAN;
}
} // namespace

// The chain delays by 256 + 40 samples, which the reference shows; the
// results then start at their own acoustic delay (3 samples more for
// input 0). The gear's gain of 0.5 doubles the results; the kept reference,
// a cable, stays a unit impulse at 0.
TEST(FinishStepChannels, GearDividesTheResultsButNotTheReference) {
  struct TCase {
    std::vector<float> Gear; // empty: none
    float Result;            // input 0's direct sound
  };
  for (const TCase& c : {TCase{{}, 0.5f}, TCase{{0.5f}, 1.0f}}) {
    Rig rig({{0.5f, kLatency + 43, {}}, {1.0f, kLatency + 40, {}}, {0.25f, kLatency + 40, {}}});
    const fs::path gear = TempFile("gear.wav");
    if (!c.Gear.empty()) {
      ASSERT_TRUE(WriteWithSndfile(gear, c.Gear, 1));
      rig.Options.GearFileName = gear.string();
    }
    rig.Measure({0, 2}, 1, true);
    ASSERT_TRUE(rig.View.Errors.empty()) << rig.View.Errors.front();
    ASSERT_EQ(rig.IRTime.Channels().Count(), 3);
    EXPECT_NEAR(At(rig.IR(0), 3), c.Result, 1e-4);
    EXPECT_NEAR(At(rig.IR(1), 0), c.Result / 2, 1e-4);
    EXPECT_NEAR(At(rig.IR(2), 0), 1.0f, 1e-4) << "the reference is not divided by the gear";
    EXPECT_LT(std::fabs(At(rig.IR(0), 0)), 1e-4);
    const TMeasurementRecord record = [&] {
      rig.Options.Result = TResultTarget{TempFile("ir.wav").string(), 44100, 32, true};
      rig.Finish.SaveResult(
          {rig.Engine.PlayedExcitation(), rig.TimeDomain, 0, true, &rig.Engine.Take()});
      return rig.Finish.Record();
    }();
    EXPECT_EQ(record.ReferenceDelay, kLatency + 40);
    EXPECT_THAT(record.Inputs, ElementsAre(0, 2, 1));
    EXPECT_EQ(record.ReferenceInput, 1);
    EXPECT_TRUE(record.ReferenceKept);
    EXPECT_EQ(record.Gear, c.Gear.empty() ? "" : gear.string());
    fs::remove(gear);
  }
}

// One factor for all channels: the loudest peaks at -0.1 dBFS, the others
// keep their distance to it; the file has a channel per result, in order.
TEST(FinishStepChannels, OneFactorNormalisesAllAndTheFileHasAChannelEach) {
  Rig rig({{0.25f, kLatency, {}}, {0.5f, kLatency + 1, {}}, {0.125f, kLatency + 2, {}}});
  rig.Options.Normalize = true;
  const fs::path file = TempFile("three.wav");
  rig.Options.Result = TResultTarget{file.string(), 44100, 24, false};
  rig.Measure({2, 0, 1});
  const float top = std::pow(10.0f, -0.1f / 20);
  EXPECT_NEAR(At(rig.IR(0), 2), top / 4, 1e-4);
  EXPECT_NEAR(At(rig.IR(1), 0), top / 2, 1e-4);
  EXPECT_NEAR(At(rig.IR(2), 1), top, 1e-5);
  ASSERT_TRUE(rig.Finish.Record().NormalizationFactor);
  EXPECT_NEAR(*rig.Finish.Record().NormalizationFactor, top / 0.5, 1e-4);

  const TSndfileRead read = ReadWithSndfile(file);
  ASSERT_EQ(read.Info.channels, 3);
  EXPECT_EQ(read.Info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
  ASSERT_EQ(read.Info.frames, rig.IRTime.MaximumTime());
  for (std::size_t i = 0; i < 8; ++i)
    for (int32_t c = 0; c < 3; ++c)
      EXPECT_NEAR(read.Samples[i * 3 + static_cast<std::size_t>(c)], rig.IR(c)[i], 2.0 / 8388607)
          << c << " at " << i;
  fs::remove(file);
}

// The gate runs on every channel; its warnings reach the view after "Done!".
TEST(FinishStepChannels, WarningsComeAfterDone) {
  Rig rig({{1.0f, kLatency, {}}, {0.0f, kLatency, {}}});
  rig.Options.Result = TResultTarget{TempFile("warned.wav").string(), 44100, 16, false};
  rig.Measure({0, 1});
  ASSERT_EQ(rig.Finish.Warnings().size(), 1u);
  EXPECT_EQ(rig.Finish.Warnings()[0].Input, 1);
  EXPECT_EQ(rig.Finish.Warnings()[0].Problem, TQualityProblem::qpSilent);
  EXPECT_THAT(rig.View.Warnings, ElementsAre(rig.Finish.Warnings()[0].Text));
  const auto done = std::find(rig.View.Log.begin(), rig.View.Log.end(), "status Done!");
  ASSERT_NE(done, rig.View.Log.end());
  EXPECT_EQ(*(done + 1), "warnings 1");
  EXPECT_EQ(rig.Finish.Record().Warnings.size(), 1u);
  fs::remove(TempFile("warned.wav"));
}

// One step for takes of one result channel and of several, with and without
// a timing reference: a single result is computed in the result's storage,
// which must hold each take's response alone, as long as the result says.
TEST(FinishStepChannels, EachTakeHoldsItsOwnResponsesWhateverCameBefore) {
  struct TCase {
    std::vector<int32_t> Inputs;
    int32_t Reference;
    std::vector<std::pair<TFrame, float>> Direct; // per result: where, how loud
  };
  Rig rig({{0.5f, kLatency + 3, {}}, {0.25f, kLatency + 7, {}}, {1.0f, kLatency + 1, {}}});
  const TCase cases[] = {
      {{0}, -1, {{3, 0.5f}}},  {{0, 1}, -1, {{3, 0.5f}, {7, 0.25f}}},
      {{1}, -1, {{7, 0.25f}}}, {{0}, 2, {{2, 0.5f}}},
      {{1}, -1, {{7, 0.25f}}}, {{1, 0}, 2, {{6, 0.25f}, {2, 0.5f}}},
      {{0}, -1, {{3, 0.5f}}},
  };
  int take = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE("take " + std::to_string(take++));
    rig.Measure(c.Inputs, c.Reference);
    ASSERT_TRUE(rig.View.Errors.empty()) << rig.View.Errors.front();
    ASSERT_EQ(rig.IRTime.Channels().Count(), static_cast<int32_t>(c.Direct.size()));
    for (std::size_t k = 0; k < c.Direct.size(); ++k) {
      const TSingleArray& ir = rig.IR(static_cast<int32_t>(k));
      ASSERT_EQ(static_cast<TFrame>(ir.size()), rig.IRTime.MaximumTime()) << "result " << k;
      const auto [at, level] = c.Direct[k];
      for (TFrame i = 0; i < 64; ++i)
        EXPECT_NEAR(ir[static_cast<std::size_t>(i)], i == at ? level : 0.0f, 1e-4)
            << "result " << k << " at " << i;
    }
  }
}

// Takes of one result channel, the recording longer or shorter than the one
// before, whose response had an echo where the next recording has ended:
// each response, as long as the result is, is its own recording's (a direct
// sound at 100 samples and, where the recording reaches it, an echo at
// 7000); what was left of the echo would spread over thousands of samples.
TEST(FinishStepChannels, AShorterTakeLeavesNothingOfALongerOne) {
  constexpr TFrame kE = 4096;
  TTimeDomain sweep, recording, ir;
  for (TTimeDomain* d : {&sweep, &recording, &ir})
    d->Channels().Add();
  sweep.SetMaximumTime(kE);
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  const TSingleArray& x = sweep.Channels().Items(0).ChannelData;
  TRecordingView view;
  TFinishStep step(ir, view);
  step.Options().Normalize = false;
  for (const TFrame r : {TFrame{16000}, TFrame{6000}, TFrame{16000}, TFrame{9000}}) {
    SCOPED_TRACE("R=" + std::to_string(r));
    const bool echo = r - kE > 7000;
    recording.SetMaximumTime(r);
    TSingleArray& y = recording.Channels().Items(0).ChannelData;
    for (TFrame i = 0; i < r; ++i)
      y[static_cast<std::size_t>(i)] =
          (i >= 100 && i - 100 < kE ? 0.5f * x[static_cast<std::size_t>(i - 100)] : 0.0f) +
          (echo && i >= 7000 && i - 7000 < kE ? 0.25f * x[static_cast<std::size_t>(i - 7000)]
                                              : 0.0f);
    step.Deconvolve({x, recording, 0, true});
    const TSingleArray& h = ir.Channels().Items(0).ChannelData;
    ASSERT_EQ(static_cast<TFrame>(h.size()), ir.MaximumTime());
    ASSERT_GE(ir.MaximumTime(), r - kE);
    double worst = 0;
    TFrame where = 0;
    for (TFrame i = 0; i < ir.MaximumTime(); ++i) {
      const float want = i == 100 ? 0.5f : echo && i == 7000 ? 0.25f : 0.0f;
      const double off = std::fabs(h[static_cast<std::size_t>(i)] - want);
      if (off > worst) worst = off, where = i;
    }
    EXPECT_LT(worst, 1e-5) << "at " << where;
  }
}
