// The latency probe on a loop whose delay the test builds itself: the output
// fed back into the input Delay samples later, scaled, with noise added; the
// output arrays keep their content between calls, as a host with no output
// pre-fill leaves them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "measurement/RoundTripLatency.h"

namespace {
struct TLoop {
  int32_t BufferSize;
  // At least BufferSize: a buffer's output can come back no earlier than in
  // the next buffer's input.
  int32_t Delay;
  float Gain;
  float Noise; // peak of uniform noise
};
void PrintTo(const TLoop& Loop, std::ostream* Out) {
  *Out << "delay " << Loop.Delay << " buffer " << Loop.BufferSize;
}

TRoundTripLatency RunLoop(const TLoop& Loop, const TRoundTripLatencySettings& Settings) {
  TRoundTripLatencyProbe probe(48000.0, Settings);
  TArrayOfSingleArray in(2, TSingleArray(static_cast<std::size_t>(Loop.BufferSize)));
  TArrayOfSingleArray out = in;
  std::deque<float> wire(static_cast<std::size_t>(Loop.Delay), 0.0f);
  uint32_t seed = 7;
  for (int call = 0; call < 100000 && !probe.Done(); ++call) {
    for (float& x : in[1]) {
      x = wire.front() * Loop.Gain;
      wire.pop_front();
      seed = seed * 1664525u + 1013904223u;
      x += Loop.Noise * static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
    }
    probe.BufferSwitch(in, out, 1, 0, Loop.BufferSize);
    wire.insert(wire.end(), out[0].begin(), out[0].end());
  }
  return probe.Analyse(Loop.Delay + 17);
}
} // namespace

class RoundTripLatencyProbe : public ::testing::TestWithParam<TLoop> {};

TEST_P(RoundTripLatencyProbe, FindsTheLoopsDelay) {
  const TLoop loop = GetParam();
  const TRoundTripLatency result = RunLoop(loop, {});
  ASSERT_TRUE(result.Found) << result.Problem;
  EXPECT_EQ(result.Measured, loop.Delay);
  EXPECT_EQ(result.Additional(), -17);
  EXPECT_NEAR(result.PeakGain, loop.Gain, 0.01 * loop.Gain);
}

INSTANTIATE_TEST_SUITE_P(Loops, RoundTripLatencyProbe,
                         ::testing::Values(TLoop{256, 256, 1.0f, 0.0f}, TLoop{32, 33, 0.5f, 0.0f},
                                           TLoop{64, 255, 1.0f, 0.01f},
                                           TLoop{512, 1000, 0.1f, 0.01f},
                                           TLoop{1024, 20000, 0.05f, 0.001f},
                                           TLoop{100, 23999, 1.0f, 0.0f}));

TEST(RoundTripLatencyProbeFailures, SilenceAndNoiseAloneFindNoDelay) {
  for (const TLoop loop : {TLoop{256, 300, 0.0f, 0.0f}, TLoop{256, 300, 0.0f, 0.5f}}) {
    const TRoundTripLatency result = RunLoop(loop, {});
    EXPECT_FALSE(result.Found) << "noise " << loop.Noise;
    EXPECT_FALSE(result.Problem.empty());
  }
}

TEST(RoundTripLatencyProbe, ReachesAsFarAsTheRecordingAllows) {
  // A 4096-sample sweep and 0.1 s (4800 samples) of recording past it: lags
  // up to 4800 + 2048 still hold half the sweep, and are found from it.
  TRoundTripLatencySettings settings;
  settings.MaxDelaySeconds = 0.1;
  struct TCase {
    int32_t Delay;
    bool Found;
  };
  // A return cut off at the edge of the search is not taken for one.
  for (const TCase c : {TCase{4800, true}, TCase{6000, true}, TCase{6800, true}, TCase{6840, false},
                        TCase{6913, false}, TCase{50000, false}}) {
    const TRoundTripLatency result = RunLoop(TLoop{256, c.Delay, 0.5f, 0.0f}, settings);
    EXPECT_EQ(result.Reach, 4800 + 2048) << c.Delay;
    EXPECT_NEAR(result.ReachSeconds, 6848.0 / 48000.0, 1e-12) << c.Delay;
    EXPECT_EQ(result.Found, c.Found) << c.Delay << ": " << result.Problem;
    if (c.Found) {
      EXPECT_EQ(result.Measured, c.Delay);
      EXPECT_NEAR(result.PeakGain, 0.5, 0.005) << "judged on the part that came back";
    } else {
      EXPECT_THAT(result.Problem, ::testing::HasSubstr("within 0.1427 s (6848 samples)"))
          << c.Delay;
      EXPECT_THAT(result.Problem, ::testing::HasSubstr("--max-delay"));
    }
  }
}

TEST(RoundTripLatencyProbe, DefaultLooksOneSecondFar) {
  // 50,000 samples at 48 kHz: beyond the half second once looked for.
  const TRoundTripLatency result = RunLoop(TLoop{1024, 50000, 0.5f, 0.001f}, {});
  ASSERT_TRUE(result.Found) << result.Problem;
  EXPECT_EQ(result.Measured, 50000);
  EXPECT_EQ(result.Reach, 48000 + 2048);
}
