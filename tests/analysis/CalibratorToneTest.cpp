// The calibrator's tone against signals of known frequency, level and
// purity: the level of a sine of any phase, the harmonic's distance, and the
// refusal of what no calibrator plays.
#include "analysis/CalibratorTone.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
constexpr double kRate = 48000;
constexpr double kPi = std::numbers::pi;

std::vector<float> Signal(double Seconds, const std::function<double(double)>& At) {
  std::vector<float> x(static_cast<std::size_t>(Seconds * kRate));
  for (std::size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(At(static_cast<double>(n) / kRate));
  return x;
}

TEST(CalibratorTone, ReadsTheLevelAndFrequencyOfASineOfAnyPhase) {
  const struct {
    double Hz, PeakDB, Phase;
  } cases[] = {{1000, -20, 0}, {1000, -1, 1.3}, {963.7, -60, 2.9}, {1049, -35.5, 0.4}};
  for (const auto& c : cases) {
    const double a = std::pow(10.0, c.PeakDB / 20);
    const TCalibratorReading reading = ReadCalibratorTone(
        Signal(2, [&](double t) { return a * std::sin(2 * kPi * c.Hz * t + c.Phase); }), kRate);
    EXPECT_EQ(reading.Problem, "") << c.Hz;
    EXPECT_NEAR(reading.FrequencyHz, c.Hz, 0.01);
    EXPECT_NEAR(reading.LevelDBFS, c.PeakDB, 0.005) << c.Hz;
    EXPECT_LT(reading.SteadinessDB, 0.01);
  }
}

// A third harmonic 40 dB down: the purity is that power ratio.
TEST(CalibratorTone, PurityIsTheToneOverTheRest) {
  const TCalibratorReading reading = ReadCalibratorTone(
      Signal(2,
             [](double t) {
               return 0.5 * std::sin(2 * kPi * 1000 * t) + 0.005 * std::sin(2 * kPi * 3000 * t);
             }),
      kRate);
  EXPECT_EQ(reading.Problem, "");
  EXPECT_NEAR(reading.PurityDB, 40, 0.05);
  EXPECT_NEAR(reading.LevelDBFS, 20 * std::log10(0.5), 0.005);
}

TEST(CalibratorTone, RefusesWhatNoCalibratorPlays) {
  const auto sine = [](double Hz, double A) {
    return [=](double t) { return A * std::sin(2 * kPi * Hz * t); };
  };
  const struct {
    const char* Name;
    std::function<double(double)> At;
    const char* Expected;
  } cases[] = {
      {"silence", [](double) { return 0.0; }, "The input is silent"},
      {"two tones", [&](double t) { return sine(1000, 0.3)(t) + sine(1500, 0.03)(t); },
       "The tone is not alone"},
      {"a log sweep",
       [](double t) {
         // 20 Hz to 20 kHz over the two seconds.
         const double k = std::log(1000.0) / 2;
         return 0.5 * std::sin(2 * kPi * 20 / k * (std::exp(k * t) - 1));
       },
       "The strongest tone is not near 1 kHz"},
      {"1100 Hz", sine(1100, 0.3), "not near 1 kHz (found 1100.0 Hz"},
      {"a level step of 0.5 dB",
       [&](double t) { return sine(1000, t < 1 ? 0.3 : 0.3 * std::pow(10.0, 0.5 / 20))(t); },
       "The level is not steady"},
      {"a tone too faint", sine(1000, 1e-7), "No tone is heard"},
  };
  for (const auto& c : cases) {
    const TCalibratorReading reading = ReadCalibratorTone(Signal(2, c.At), kRate);
    EXPECT_THAT(reading.Problem, ::testing::HasSubstr(c.Expected)) << c.Name;
  }
}
} // namespace
