// Lundeby's iteration on squared responses whose decay and noise are known:
// random signs under an exponential (squared: the exponential itself) plus
// Gaussian noise of a known level.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "DecaySignals.h"
#include "analysis/LundebyNoise.h"

namespace {
constexpr double kRate = 48000;

std::vector<double> Squared(const std::vector<float>& Response) {
  std::vector<double> e;
  for (const float x : Response)
    e.push_back(static_cast<double>(x) * x);
  return e;
}
} // namespace

TEST(LundebyNoise, FindsTheNoiseAndWhereTheDecayMeetsIt) {
  struct TCase {
    double T, NoiseDb, LengthS;
  };
  for (const TCase c : {TCase{0.5, -50, 1.5}, TCase{2, -70, 4}, TCase{1, -40, 3}}) {
    std::vector<float> h = DecayingSignNoise(kRate, c.T, c.LengthS, 0, 3);
    AddNoise(h, c.NoiseDb, 4);
    const TLundebyNoise noise = FindNoiseAndCrossing(Squared(h), kRate, 0.01, 0.001);
    ASSERT_TRUE(noise.Decays);
    EXPECT_TRUE(noise.Converged);
    // The noise energy per sample is 10^(NoiseDb / 10) (the peak is 1).
    EXPECT_NEAR(10 * std::log10(noise.NoiseEnergy), c.NoiseDb, 0.2) << c.T;
    // The decay 10^(-6 t / T) meets it at t = T * -NoiseDb / 60.
    EXPECT_NEAR(static_cast<double>(noise.Crossing) / kRate, c.T * -c.NoiseDb / 60, 0.02 * c.T)
        << c.T;
    EXPECT_NEAR(noise.LateDecay.SlopeDbPerS, -60 / c.T, 0.03 * 60 / c.T) << c.T;
  }
}

TEST(LundebyNoise, NoiseAloneDoesNotDecay) {
  std::mt19937 random(5);
  std::normal_distribution<float> gauss(0, 0.01f);
  std::vector<float> h(static_cast<std::size_t>(kRate));
  for (float& x : h)
    x = gauss(random);
  const TLundebyNoise noise = FindNoiseAndCrossing(Squared(h), kRate, 0.01, 0.001);
  EXPECT_FALSE(noise.Decays);
}

// A decay that ends in digital silence: no noise, and the decay meets its
// stand-in far below, at the response's end.
TEST(LundebyNoise, DigitalSilenceLeavesTheCrossingAtTheEnd) {
  std::vector<float> h = DecayingSignNoise(kRate, 0.5, 1, 0, 6);
  h.resize(static_cast<std::size_t>(1.5 * kRate), 0.0f);
  for (std::size_t n = static_cast<std::size_t>(0.6 * kRate); n < h.size(); ++n)
    h[n] = 0;
  const TLundebyNoise noise = FindNoiseAndCrossing(Squared(h), kRate, 0.01, 0.001);
  ASSERT_TRUE(noise.Decays);
  EXPECT_EQ(noise.NoiseEnergy, 0);
  EXPECT_EQ(noise.Crossing, static_cast<TFrame>(h.size()));
  EXPECT_NEAR(noise.LateDecay.SlopeDbPerS, -120, 3);
}
