// Smoothing against its definition evaluated directly: the mean of |H|^2
// over each band, integrated on the closed-form transfer function.
#include "analysis/Smoothing.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ResponseOracles.h"
#include "analysis/FrequencyResponse.h"

namespace {
using namespace ResponseOracles;

constexpr double kRate = 48000;

struct TSmoothingCase {
  const char* Name;
  TSmoothing Smoothing;
};

const TSmoothingCase kSmoothings[] = {
    {"octave", {TSmoothingMode::smOctaveFraction, 1}},
    {"third", {TSmoothingMode::smOctaveFraction, 3}},
    {"sixth", {TSmoothingMode::smOctaveFraction, 6}},
    {"twelfth", {TSmoothingMode::smOctaveFraction, 12}},
    {"48th", {TSmoothingMode::smOctaveFraction, 48}},
    {"variable", {TSmoothingMode::smVariable}},
    {"ERB", {TSmoothingMode::smERB}},
};

double OracleWidth(const TSmoothing& Smoothing, double Hz) {
  switch (Smoothing.Mode) {
  case TSmoothingMode::smOctaveFraction:
    return 1.0 / Smoothing.Fraction;
  case TSmoothingMode::smVariable:
    return VariableWidth(Hz);
  case TSmoothingMode::smERB:
    return ERBWidth(Hz);
  default:
    return 0;
  }
}

TFrequencyResponse Smoothed(const std::vector<double>& Impulse, const TSmoothing& Smoothing) {
  TResponseSettings settings;
  settings.View.Smoothing = Smoothing;
  return ComputeFrequencyResponse(ToFloat(Impulse), kRate, settings);
}

// The largest distance from the definition over the whole default axis
// (20 Hz to half the rate, 48 points per octave).
double WorstDeviationDB(const TFrequencyResponse& Response, const TSmoothing& Smoothing,
                        const std::function<double(double, double)>& Integral) {
  double worst = 0;
  for (std::size_t i = 0; i < Response.FrequencyHz.size(); ++i) {
    const double f = Response.FrequencyHz[i];
    const double expected = SmoothedPowerDB(f, OracleWidth(Smoothing, f), kRate, Integral);
    worst = std::max(worst, std::abs(Response.MagnitudeDB[i] - expected));
  }
  return worst;
}

// Combs: a reflection of gain a after D samples, the integral in closed form.
// The bins' slopes make the band means follow the spectrum to fourth order,
// so the deviation is far below the 0.01 dB asked for (1e-8 dB here).
TEST(Smoothing, CombMatchesTheDefinition) {
  const TComb combs[] = {{0.5, 10}, {-0.75, 37}, {0.875, 120}}; // gains exact in float
  for (const TComb& comb : combs)
    for (const TSmoothingCase& c : kSmoothings) {
      const TFrequencyResponse response = Smoothed(comb.Impulse(), c.Smoothing);
      ASSERT_GT(response.FrequencyHz.size(), 400u);
      EXPECT_LE(
          WorstDeviationDB(response, c.Smoothing,
                           [&](double a, double b) { return comb.PowerIntegral(a, b, kRate); }),
          1e-6)
          << "comb " << comb.Gain << " at " << comb.Lag << ", " << c.Name;
    }
}

// Single resonances, integrated numerically from the transfer function. The
// response is the resonance rounded to float, 1e-5 dB from its closed form.
TEST(Smoothing, ResonanceMatchesTheDefinition) {
  const TResonance resonances[] = {{0.995, 1000}, {0.98, 150}, {0.99, 9000}};
  for (const TResonance& resonance : resonances)
    for (const TSmoothingCase& c : kSmoothings) {
      const auto power = [&](double f) { return std::norm(resonance.At(f, kRate)); };
      const TFrequencyResponse response = Smoothed(resonance.Impulse(kRate), c.Smoothing);
      EXPECT_LE(WorstDeviationDB(response, c.Smoothing,
                                 [&](double a, double b) { return Integrate(power, a, b, 1000); }),
                1e-3)
          << "resonance at " << resonance.Hz << " Hz, r " << resonance.Radius << ", " << c.Name;
    }
}

// Without smoothing each point is the response at its own frequency, between
// bins as well; a comb's dips show in full.
TEST(Smoothing, NoneReadsEachFrequencyItself) {
  const TComb comb{0.875, 24}; // dips of 20 lg 0.125 = -18 dB at 1 kHz, 3 kHz, ...
  const TFrequencyResponse response = Smoothed(comb.Impulse(), {});
  double lowest = 0;
  for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
    const double f = response.FrequencyHz[i];
    ASSERT_NEAR(response.MagnitudeDB[i], 10 * std::log10(std::norm(comb.At(f, kRate))), 1e-6)
        << response.FrequencyHz[i];
    lowest = std::min(lowest, response.MagnitudeDB[i]);
  }
  EXPECT_LT(lowest, -17.9);
}

// White noise smoothed to 1/3 octave is flat within 0.5 dB where each band
// holds at least 1000 of the noise's resolution cells (bandwidth x duration:
// the mean's spread is 4.34 / sqrt(BT) dB, 0.14 dB). The level expected is
// the noise's energy, the mean |X_k|^2 over all bins (Parseval).
TEST(Smoothing, WhiteNoiseIsFlatAtAThirdOctave) {
  struct TNoise {
    double Rate;
    int32_t Samples;
    uint32_t Seed;
  };
  for (const TNoise& noise :
       {TNoise{48000, 1 << 20, 1}, TNoise{44100, 1 << 19, 2}, TNoise{96000, 1 << 20, 3}}) {
    std::mt19937 engine(noise.Seed);
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    std::vector<float> x(noise.Samples);
    double energy = 0;
    for (float& v : x) {
      v = static_cast<float>(uniform(engine));
      energy += double{v} * v;
    }
    const double duration = noise.Samples / noise.Rate;
    const double bandwidth = std::exp2(1.0 / 6) - std::exp2(-1.0 / 6); // of f
    TResponseSettings settings;
    settings.View.Smoothing = {TSmoothingMode::smOctaveFraction, 3};
    settings.View.From = 1000 / (bandwidth * duration);
    settings.View.To = std::min(20000.0, noise.Rate / 2 / std::exp2(1.0 / 6));
    const TFrequencyResponse response = ComputeFrequencyResponse(x, noise.Rate, settings);
    ASSERT_GT(response.FrequencyHz.size(), 200u);
    const double expected = 10 * std::log10(energy);
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i)
      ASSERT_NEAR(response.MagnitudeDB[i], expected, 0.5)
          << noise.Rate << " Hz rate, at " << response.FrequencyHz[i] << " Hz";
  }
}

// The widths at the frequencies where their definitions give round values.
TEST(Smoothing, WidthsFollowTheirDefinitions) {
  struct TWidthCase {
    TSmoothing Smoothing;
    double Hz;
    double Octaves;
  };
  const TSmoothing variable{TSmoothingMode::smVariable};
  const TWidthCase cases[] = {
      {{TSmoothingMode::smOctaveFraction, 3}, 37, 1.0 / 3},
      {{TSmoothingMode::smOctaveFraction, 24}, 15000, 1.0 / 24},
      {variable, 20, 1.0 / 48},
      {variable, 100, 1.0 / 48},
      {variable, 1000, 1.0 / 12}, // half way on the log axis: sqrt(1/48 * 1/3)
      {variable, 10000, 1.0 / 3},
      {variable, 20000, 1.0 / 3},
      {{}, 1000, 0},
  };
  for (const TWidthCase& c : cases)
    EXPECT_NEAR(SmoothingWidthOctaves(c.Smoothing, c.Hz), c.Octaves, 1e-12)
        << SmoothingDescription(c.Smoothing) << " at " << c.Hz;
  // ERB: the band is 24.7 (4.37 f / 1000 + 1) Hz wide and log-symmetric about f.
  for (const double f : {50.0, 1000.0, 12000.0}) {
    const TFrequencyBand band = SmoothingBand({TSmoothingMode::smERB}, f);
    EXPECT_NEAR(band.High - band.Low, 24.7 * (4.37 * f / 1000 + 1), 1e-9 * f) << f;
    EXPECT_NEAR(band.Low * band.High, f * f, 1e-9 * f * f) << f;
  }
}

TEST(Smoothing, TextsNameTheSettings) {
  struct TTextCase {
    const char* Text;
    bool Known;
    TSmoothingMode Mode;
    int32_t Fraction;
  };
  const TTextCase cases[] = {
      {"none", true, TSmoothingMode::smNone, 3},
      {"1/1", true, TSmoothingMode::smOctaveFraction, 1},
      {"1/3", true, TSmoothingMode::smOctaveFraction, 3},
      {"1/48", true, TSmoothingMode::smOctaveFraction, 48},
      {"var", true, TSmoothingMode::smVariable, 3},
      {"erb", true, TSmoothingMode::smERB, 3},
      {"1/5", false, {}, 0},
      {"1/0", false, {}, 0},
      {"third", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const TTextCase& c : cases) {
    const std::optional<TSmoothing> smoothing = SmoothingFromText(c.Text);
    ASSERT_EQ(smoothing.has_value(), c.Known) << c.Text;
    if (!smoothing) continue;
    EXPECT_EQ(smoothing->Mode, c.Mode) << c.Text;
    if (c.Mode == TSmoothingMode::smOctaveFraction) {
      EXPECT_EQ(smoothing->Fraction, c.Fraction) << c.Text;
    }
  }
}

} // namespace
