// The latency probe on a loop whose delay the test builds itself: the output
// fed back into the input Delay samples later, scaled, with noise added; the
// output arrays keep their content between calls, as a host with no output
// pre-fill leaves them.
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

TEST(RoundTripLatencyProbeFailures, ADelayBeyondTheLongestLookedForIsNotFound) {
  TRoundTripLatencySettings settings;
  settings.MaxDelaySeconds = 0.1;
  const TRoundTripLatency result = RunLoop(TLoop{256, 6000, 1.0f, 0.0f}, settings);
  EXPECT_FALSE(result.Found);
}
