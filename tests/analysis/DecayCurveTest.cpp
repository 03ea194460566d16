// The decay curve (Chu's subtraction, truncation at the crossing, the tail
// added back) and the regression on it, on energies that are an exact
// exponential plus a constant noise: the curve must be the exponential's
// own remaining energy, whatever the noise.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "analysis/DecayCurve.h"
#include "analysis/DecayRegression.h"

namespace {
constexpr double kRate = 48000;

struct TExactDecay {
  std::vector<double> Energy; // 10^(-6 t / T) + Noise per sample
  TLundebyNoise Noise;        // what Lundeby's method would find, exactly
};

TExactDecay ExactDecay(double T, double Noise, double LengthS) {
  TExactDecay d;
  const double perSample = std::pow(10.0, -6 / (T * kRate));
  double e = 1;
  for (TFrame n = 0; n < std::llround(LengthS * kRate); ++n, e *= perSample)
    d.Energy.push_back(e + Noise);
  d.Noise.Decays = true;
  d.Noise.NoiseEnergy = Noise;
  d.Noise.LateDecay = {0, -60 / T};
  // Where the decay meets the noise: 10^(-6 t / T) = Noise.
  d.Noise.Crossing = std::llround(-10 * std::log10(Noise) * T / 60 * kRate);
  return d;
}
} // namespace

TEST(DecayCurve, IsTheExponentialsRemainingEnergy) {
  for (const double T : {0.3, 1.0, 3.0})
    for (const double noise : {1e-4, 1e-6}) {
      const TExactDecay d = ExactDecay(T, noise, 1.2 * T * -10 * std::log10(noise) / 60);
      const TDecayCurve curve(d.Energy, kRate, d.Noise);
      ASSERT_EQ(curve.Crossing(), d.Noise.Crossing);
      // E(0) = sum of q^n / rate = 1 / ((1 - q) rate), q = 10^(-6 / (T rate));
      // the level falls 60 dB in T, on through the crossing and past it on the tail.
      const double q = std::pow(10.0, -6 / (T * kRate));
      EXPECT_NEAR(curve.Total(), 1 / ((1 - q) * kRate), 1e-5 * curve.Total());
      for (const double t : {0.1, 0.5, 0.9, 1.1})
        EXPECT_NEAR(curve.LevelDb(std::llround(t * curve.Crossing())),
                    -60 * t * curve.Crossing() / kRate / T, 0.01)
            << "T " << T << ", noise " << noise << ", t/t_c " << t;
      // The centre time of the exponential, T / 13.82 (to a sample).
      EXPECT_NEAR(curve.FirstMoment() / curve.Total(), T / (6 * std::numbers::ln10), 1 / kRate);
      // INR: the curve's level at the crossing is the noise's re the start.
      EXPECT_NEAR(10 * std::log10(curve.Total() / curve.TailEnergy()), -10 * std::log10(noise),
                  0.01);
    }
}

TEST(DecayRegression, FitsTheDecayTimeAndItsLine) {
  const TExactDecay d = ExactDecay(1.5, 1e-6, 2);
  const TDecayCurve curve(d.Energy, kRate, d.Noise);
  struct TRange {
    double Upper, Lower;
  };
  for (const TRange range : {TRange{0, -10}, TRange{-5, -25}, TRange{-5, -35}}) {
    const std::optional<TRegressionLine> line = FitDecayRange(curve, range.Upper, range.Lower);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->DecayTimeS(), 1.5, 1e-4);
    EXPECT_NEAR(line->StartDb, range.Upper, 0.01);
    EXPECT_NEAR(line->EndDb, range.Lower, 0.01);
    EXPECT_NEAR(line->StartS, -range.Upper / 40, 1e-4); // 40 dB/s
    EXPECT_NEAR(line->EndS, -range.Lower / 40, 1e-4);
  }
}

TEST(DecayRegression, NothingWhereTheCurveCannotHoldTheRange) {
  // The curve stops at the crossing, 30 dB down: -35 dB is never reached.
  const TExactDecay shallow = ExactDecay(1, 1e-3, 1);
  const TDecayCurve curve(shallow.Energy, kRate, shallow.Noise);
  EXPECT_TRUE(FitDecayRange(curve, -5, -25));
  EXPECT_FALSE(FitDecayRange(curve, -5, -35));
  // 0 ... -10 dB in about 8 samples: fewer than the regression needs.
  const TExactDecay fast = ExactDecay(48 / kRate, 1e-8, 0.01);
  const TDecayCurve fastCurve(fast.Energy, kRate, fast.Noise);
  EXPECT_FALSE(FitDecayRange(fastCurve, 0, -10));
  EXPECT_TRUE(FitDecayRange(fastCurve, 0, -20));
}
