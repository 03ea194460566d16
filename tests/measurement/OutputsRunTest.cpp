// A run of two outputs on a test host whose input k hears output k alone,
// through a gain: each output's result holds its own gain in its own
// channel and nothing in the other, all scaled by the one factor that
// brings the louder to -0.1 dBFS, and overlapped sweeps give the same.
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "MultiInputTestHost.h"
#include "measurement/OutputsRun.h"
#include "signal/Generators.h"
#include "signal/LevelConversions.h"

namespace {
constexpr int32_t kBuffer = 64;
constexpr int32_t kLatency = 128;
constexpr TFrame kSweep = 4096;
const float kGains[2] = {0.5f, 0.125f};

struct TRun {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime, IRTime;
  TMultiInputTestHost Host{
      kBuffer, 44100, 40, 88, {{kGains[0], kLatency, {}, 0}, {kGains[1], kLatency, {}, 1}}};
  TRecordingView View;
  TMeasurementEngine Engine{Host, SweepTime, TimeDomain, NoiseFloorTime};
  std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("zezavo-outputs-" + std::to_string(::getpid()));

  TRun() {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime, &IRTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(kSweep);
    GenerateLogSweep(SweepTime.Channels().Items(0), SweepStartFraction(44100), 0.5f);
    Engine.SetView(&View);
    Engine.Settings().NoiseFloorSeconds = 0;
    Engine.Settings().MaximumLengthSeconds = 1;
    Engine.Settings().Inputs = {0, 1};
    std::filesystem::create_directories(Folder);
  }
  ~TRun() { std::filesystem::remove_all(Folder); }

  std::vector<TOutputResult> Measure(std::optional<TOverlapPlan> Overlap) {
    TOutputsRequest request;
    request.Outputs = {0, 1};
    request.Overlap = Overlap;
    TOutputsRun run(Engine, TimeDomain, request);
    for (int32_t take = 0; take < run.Takes(); ++take) {
      run.PrepareTake(take);
      Engine.StartMeasurement();
      RunMultiInputMeasurement(Engine, Host);
      run.KeepTake(take);
    }
    TFinishOptions options;
    options.Result = TResultTarget{"", 44100, 32, true};
    const std::string stem = (Folder / (Overlap ? "overlap" : "sequence")).string();
    return run.Finish(options, {stem + "-o0.wav", stem + "-o1.wav"}, IRTime, View);
  }
};

float Peak(const TSingleArray& Samples) {
  float peak = 0;
  for (float v : Samples)
    peak = std::max(peak, std::fabs(v));
  return peak;
}
} // namespace

TEST(OutputsRun, EachOutputKeepsItsLevelUnderOneFactor) {
  TRun rig;
  const TOverlapPlan plan = PlanOverlap(LogSweepParameters(kSweep, 44100), 2, 600, 2);
  const std::vector<TOutputResult> sequence = rig.Measure(std::nullopt);
  const std::vector<TOutputResult> overlap = rig.Measure(plan);
  const float factor = DecibelToAmplitude(-0.1f) / kGains[0];
  for (const auto* results : {&sequence, &overlap}) {
    ASSERT_EQ(results->size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const TOutputResult& result = (*results)[k];
      EXPECT_EQ(result.Output, static_cast<int32_t>(k));
      ASSERT_TRUE(result.Record.NormalizationFactor);
      EXPECT_NEAR(*result.Record.NormalizationFactor, factor, factor * 1e-5);
      ASSERT_EQ(result.Response.size(), 2u);
      EXPECT_NEAR(result.Response[k][0], kGains[k] * factor, 1e-4) << "output " << k;
      EXPECT_LT(Peak(result.Response[1 - k]), 1e-4) << "output " << k;
      EXPECT_TRUE(std::filesystem::exists(result.Record.File));
    }
  }
  // Overlapped, each response is the decay the plan leaves it.
  EXPECT_EQ(overlap[0].Response[0].size(), 600u);
  EXPECT_EQ(rig.Engine.Settings().Playback.size(), 0u) << "the run gives the settings back";
}
