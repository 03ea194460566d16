// Noise levels against IEC 61672-1's table of A-weighting and against a
// noise of known spectrum: a pink multisine made by FFTW, whose power per
// octave and A-weighted power are sums over its own components.
#include "analysis/NoiseLevels.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "analysis/OctaveBands.h"

namespace {
TEST(NoiseLevels, AWeightingFollowsTheStandardsTable) {
  // IEC 61672-1, Table 3, to 0.1 dB, computed at the exact base-10
  // frequencies 1000 * 10^(x/10) of the nominal ones (x = -15 is 31.5 Hz).
  const struct {
    int X;
    double DB;
  } table[] = {{-17, -50.5}, {-15, -39.4}, {-12, -26.2}, {-9, -16.1}, {-6, -8.6}, {-3, -3.2},
               {0, 0},       {3, 1.2},     {6, 1.0},     {9, -1.1},   {10, -2.5}, {12, -6.6}};
  for (const auto& row : table)
    EXPECT_NEAR(AWeightingDB(1000 * std::pow(10.0, row.X / 10.0)), row.DB, 0.051) << row.X;
}

TEST(NoiseLevels, ASineHasItsLevelInItsOctaveAndTheAWeightingInLAeq) {
  constexpr double kRate = 48000;
  for (const double hz : {1000.0, 125.0}) {
    std::vector<float> x(96000);
    for (std::size_t n = 0; n < x.size(); ++n)
      x[n] = static_cast<float>(0.1 * std::sin(2 * M_PI * hz * static_cast<double>(n) / kRate));
    const TNoiseLevels levels = NoiseLevelsOf(x, kRate, 120);
    EXPECT_NEAR(levels.LAeqDB, 100 + AWeightingDB(hz), 0.05) << hz;
    for (const TOctaveLeq& octave : levels.Octaves)
      if (octave.CenterHz == hz) {
        ASSERT_TRUE(octave.LeqDB);
        EXPECT_NEAR(*octave.LeqDB, 100, 0.1) << hz;
      }
  }
}

TEST(NoiseLevels, OctavesOfAKnownSpectrumWithinAThirdOfADecibel) {
  constexpr double kRate = 48000;
  constexpr int kN = 1 << 17;
  std::vector<std::complex<double>> spectrum(kN / 2 + 1);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  for (int k = 1; k < kN / 2; ++k) {
    const double hz = k * kRate / kN;
    spectrum[static_cast<std::size_t>(k)] =
        std::polar(hz >= 15 ? 30 / std::sqrt(hz) : 0.0, phase(random));
  }
  std::vector<double> period(kN);
  // The transform overwrites its input.
  std::vector<std::complex<double>> input = spectrum;
  fftw_plan plan = fftw_plan_dft_c2r_1d(kN, reinterpret_cast<fftw_complex*>(input.data()),
                                        period.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  // Two periods: the filters' ringing at the ends costs the low bands little.
  std::vector<float> noise(2 * kN);
  for (std::size_t n = 0; n < noise.size(); ++n)
    noise[n] = static_cast<float>(period[n % kN] / kN);

  // Mean square of each component: 2 |X_k|^2 / N^2 (FFTW's inverse is unscaled).
  const auto expected = [&](double Lower, double Upper, bool A) {
    double sum = 0;
    for (int k = 1; k < kN / 2; ++k) {
      const double hz = k * kRate / kN;
      if (hz < Lower || hz >= Upper) continue;
      const double g = A ? std::pow(10.0, AWeightingDB(hz) / 20) : 1.0;
      sum += 2 * std::norm(spectrum[static_cast<std::size_t>(k)]) / kN / kN * g * g;
    }
    return 10 * std::log10(sum / 0.5);
  };
  const TNoiseLevels levels = NoiseLevelsOf(noise, kRate, 0);
  const std::vector<TOctaveBand> bands = NominalBands(TBandSet::bsOctave);
  ASSERT_EQ(levels.Octaves.size(), bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    ASSERT_TRUE(levels.Octaves[b].LeqDB) << bands[b].Label;
    const double want = expected(bands[b].LowerHz, bands[b].UpperHz, false);
    EXPECT_NEAR(*levels.Octaves[b].LeqDB, want, 0.3) << bands[b].Label;
    std::printf("%s: %.3f dB, expected %.3f dB\n", bands[b].Label.c_str(), *levels.Octaves[b].LeqDB,
                want);
  }
  EXPECT_NEAR(levels.LAeqDB, expected(0, kRate, true), 0.05);
}

TEST(NoiseLevels, RefusesSilence) {
  const std::vector<float> silence(4800, 0.0f);
  EXPECT_THROW(NoiseLevelsOf(silence, 48000, 0), std::invalid_argument);
}
} // namespace
