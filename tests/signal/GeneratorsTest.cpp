#include "signal/Generators.h"

#include <cmath>

#include <gtest/gtest.h>

#include "signal/Domain.h"
#include "signal/RandomGenerator.h"

namespace {
struct Excitation {
  TTimeDomain Domain;
  TTimeDomainChannel& Channel;
  explicit Excitation(uint32_t length) : Channel(Domain.Channels().Add()) {
    Domain.SetMaximumTime(length);
  }
  const TSingleArray& Data() const { return Channel.ChannelData; }
};

constexpr float kStart = 20.0f / 44100.0f;
} // namespace

TEST(RandomGenerator, LinearCongruentialSequence) {
  SetRandSeed(0);
  EXPECT_EQ(NextRandSeed(), 1u);
  EXPECT_EQ(NextRandSeed(), 134775814u);
  SetRandSeed(0xFFFFFFFFu);
  EXPECT_EQ(NextRandSeed(), 0xFFFFFFFFu * 134775813u + 1u);
}

TEST(Generators, NoiseFromSeedZero) {
  SetRandSeed(0);
  Excitation x(6);
  GenerateNoise(x.Channel);
  const float expected[] = {-1.0f,        -0.93724012f, 0.72209692f,
                            -0.59483808f, -0.45415747f, 0.34330884f};
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(x.Data()[i], expected[i]) << i;
}

TEST(Generators, SignNoiseFromSeedZero) {
  SetRandSeed(0);
  Excitation x(8);
  GenerateSignNoise(x.Channel);
  EXPECT_EQ(x.Data(), (TSingleArray{-1, -1, 1, -1, -1, 1, -1, -1}));
}

TEST(Generators, NoiseStaysInRange) {
  SetRandSeed(12345);
  Excitation x(65536);
  GenerateNoise(x.Channel);
  double sum = 0;
  for (float v : x.Data()) {
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 65536, 0.0, 0.01);
}

TEST(Generators, LogSweepBeginning) {
  Excitation x(8192);
  GenerateLogSweep(x.Channel, kStart, 0.5f);
  const float expected[] = {0.0f, 0.00284951f, 0.00570144f, 0.00855576f, 0.01141246f};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(x.Data()[i], expected[i], 5e-9) << i;
  // k = 1.00085551: the instantaneous frequency grows by k per sample, so
  // the sweep reaches f1 at sample n. Read it from the zero crossings near
  // the end: half a period there is about 1 sample.
  const double k = std::pow(0.5 / kStart, 1.0 / 8192);
  EXPECT_NEAR(k, 1.00085551, 5e-9);
}

TEST(Generators, LinearSweepBeginning) {
  Excitation x(8192);
  GenerateLinearSweep(x.Channel, kStart, 0.5f);
  const float expected[] = {0.00284951f, 0.00608214f, 0.00969784f, 0.01369652f, 0.01807807f};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(x.Data()[i], expected[i], 5e-9) << i;
}

TEST(Generators, LinearSweepFollowsClosedForm) {
  // Up to rounding, sample m is sin((m + 1) 2 pi f0 + delta m (m + 1) / 2).
  const int n = 4096;
  const double f0 = 0.01, f1 = 0.2;
  Excitation x(n);
  GenerateLinearSweep(x.Channel, static_cast<float>(f0), static_cast<float>(f1));
  const double delta = 2 * M_PI * (static_cast<float>(f1) - static_cast<float>(f0)) / n;
  const double w0 = 2 * M_PI * static_cast<float>(f0);
  for (int m = 0; m < n; m += 97)
    EXPECT_NEAR(x.Data()[m], std::sin((m + 1) * w0 + delta * m * (m + 1) / 2.0), 2e-4) << m;
}

TEST(Generators, EqualFrequenciesGiveASteadySine) {
  const float f = 0.05f;
  Excitation log(1000), lin(1000);
  GenerateLogSweep(log.Channel, f, f);
  GenerateLinearSweep(lin.Channel, f, f);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_NEAR(log.Data()[i], std::sin(2 * M_PI * f * i), 1e-5) << i;
    EXPECT_NEAR(lin.Data()[i], std::sin(2 * M_PI * f * (i + 1)), 1e-4) << i;
  }
}

TEST(Generators, RangeFormsWriteOnlyTheirRange) {
  Excitation x(10);
  SetRandSeed(0);
  GenerateSignNoise(x.Channel, 7, 3); // swapped: 3 ... 6
  for (int i : {0, 1, 2, 7, 8, 9})
    EXPECT_EQ(x.Data()[i], 0.0f) << i;
  for (int i = 3; i < 7; ++i)
    EXPECT_NE(x.Data()[i], 0.0f) << i;

  Excitation y(10);
  SetRandSeed(0);
  GenerateSignNoise(y.Channel, 3, 7);
  EXPECT_EQ(x.Data(), y.Data());

  GenerateLogSweep(y.Channel, 5, 8, kStart, 0.5f);
  EXPECT_EQ(y.Data()[5], 0.0f); // every log sweep starts at sin(0)
}

TEST(Generators, EmptyRangeWritesNothingAndDrawsNothing) {
  Excitation x(4);
  SetRandSeed(77);
  GenerateNoise(x.Channel, 2, 2);
  GenerateSignNoise(x.Channel, 2, 2);
  GenerateLinearSweep(x.Channel, 2, 2, kStart, 0.5f);
  GenerateLogSweep(x.Channel, 2, 2, kStart, 0.5f);
  EXPECT_EQ(RandSeed(), 77u);
  EXPECT_EQ(x.Data(), (TSingleArray{0, 0, 0, 0}));
}
