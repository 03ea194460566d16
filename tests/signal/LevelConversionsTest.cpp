#include "signal/LevelConversions.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(DecibelToAmplitude, KnownLevels) {
  EXPECT_EQ(DecibelToAmplitude(0.0f), 1.0f);
  EXPECT_NEAR(DecibelToAmplitude(-6.0206f), 0.5f, 1e-6);
  EXPECT_NEAR(DecibelToAmplitude(-0.1f), 0.988553f, 1e-6);
  EXPECT_NEAR(DecibelToAmplitude(20.0f), 10.0f, 1e-5);
}

TEST(DecibelToAmplitude, FloorAtMinus144) {
  EXPECT_EQ(DecibelToAmplitude(-144.0f), 0.0f);
  EXPECT_EQ(DecibelToAmplitude(-500.0f), 0.0f);
  EXPECT_EQ(DecibelToAmplitude(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  const float justAbove = DecibelToAmplitude(-143.99f);
  EXPECT_GT(justAbove, 0.0f);
  EXPECT_NEAR(justAbove, 6.3e-8f, 0.05e-8f);
}

TEST(AmplitudeToDecibel, KnownLevels) {
  EXPECT_EQ(AmplitudeToDecibel(1.0f), 0.0L);
  EXPECT_NEAR(static_cast<double>(AmplitudeToDecibel(0.5f)), -6.0206, 1e-4);
  EXPECT_NEAR(static_cast<double>(AmplitudeToDecibel(10.0f)), 20.0, 1e-9);
  const long double zero = AmplitudeToDecibel(0.0f);
  EXPECT_TRUE(std::isinf(zero) && zero < 0);
  EXPECT_TRUE(std::isnan(AmplitudeToDecibel(-1.0f)));
}

TEST(AmplitudeToDecibel, InvertsDecibelToAmplitude) {
  for (float db : {-120.0f, -60.0f, -0.1f, 0.0f, 6.0f})
    EXPECT_NEAR(static_cast<double>(AmplitudeToDecibel(DecibelToAmplitude(db))), db, 1e-5) << db;
}

TEST(AbsoluteValue, IsMagnitude) {
  EXPECT_EQ(AbsoluteValue(-0.25f), 0.25L);
  EXPECT_EQ(AbsoluteValue(0.25f), 0.25L);
  EXPECT_DOUBLE_EQ(Ln2, std::log(2.0));
}
