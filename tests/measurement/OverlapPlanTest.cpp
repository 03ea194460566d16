// The offsets of overlapped sweeps against the closed form of a log
// sweep's harmonic positions (Farina 2000): harmonic K starts L ln K before
// the linear response, L = E / ln(f2 / f1), and its window reaches
// L ln((K + 1) / K) / 2 further back.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "measurement/OverlapPlan.h"

using ::testing::HasSubstr;

TEST(OverlapPlan, TheGapLeavesTheDecayAndTheHighestHarmonicsWindow) {
  const TSweepParameters sweep = LogSweepParameters(262144, 44100);
  const double l = 262144 / std::log(22050.0 / 20.0);
  for (const int order : {2, 3, 5}) {
    const TFrame decay = 30000;
    const TOverlapPlan plan = PlanOverlap(sweep, 4, decay, order);
    const double lead = l * std::log(order) + l * std::log((order + 1.0) / order) / 2;
    EXPECT_NEAR(static_cast<double>(plan.Gap - decay), lead, 2.0) << "H" << order;
    EXPECT_EQ(plan.Decay, decay);
    ASSERT_EQ(plan.Starts.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(plan.Starts[k], static_cast<TFrame>(k) * plan.Gap);
    EXPECT_EQ(plan.SweepLength, 262144);
  }
}

// Overlapping pays only while the next sweep starts before the previous
// has ended: a gap as long as the sweep is refused, saying why.
TEST(OverlapPlan, ADecayTooLongForAnyGainIsRefused) {
  const TSweepParameters sweep = LogSweepParameters(65536, 44100);
  const TOverlapPlan fits = PlanOverlap(sweep, 2, 20000, 2);
  const TFrame longest = 20000 + (65536 - fits.Gap) - 1;
  EXPECT_EQ(PlanOverlap(sweep, 2, longest, 2).Gap, 65535);
  try {
    PlanOverlap(sweep, 2, longest + 1, 2);
    FAIL() << "a gap of the whole sweep was planned";
  } catch (const std::invalid_argument& refusal) {
    EXPECT_THAT(refusal.what(), HasSubstr("overlapping gains nothing"));
  }
  EXPECT_THROW(PlanOverlap(sweep, 2, 20000, 10), std::invalid_argument);
  EXPECT_THROW(PlanOverlap(sweep, 0, 20000, 2), std::invalid_argument);
}
