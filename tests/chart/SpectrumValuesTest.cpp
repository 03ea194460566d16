#include "chart/SpectrumValues.h"

#include <cmath>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

namespace {

// The packed spectrum of Signal, made by FFTW (whose kernel is e^(-i...):
// the packed layout carries the imaginary parts of the e^(+i...) kernel,
// hence the sign).
std::vector<double> PackedSpectrum(std::vector<double> Signal) {
  const int n = static_cast<int>(Signal.size());
  std::vector<fftw_complex> out(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, Signal.data(), out.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> packed(static_cast<std::size_t>(n));
  for (int k = 0; k <= n / 2; ++k)
    packed[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k)][0];
  for (int k = 1; k < n / 2; ++k)
    packed[static_cast<std::size_t>(n / 2 + k)] = -out[static_cast<std::size_t>(k)][1];
  return packed;
}

// An impulse D samples in: its phase advances by 360 x D / N per bin.
std::vector<double> Impulse(int N, int D) {
  std::vector<double> x(static_cast<std::size_t>(N), 0.0);
  x[static_cast<std::size_t>(D)] = 1;
  return x;
}

double Wrap(double Degrees) {
  return std::remainder(Degrees, 360.0);
}

TEST(PhaseUnwrapping, WholeTurnsTowardsTheReference) {
  const struct {
    double P, Reference, Result;
  } cases[] = {{190, 0, -170},  {-190, 0, 170}, {730, 0, 10},     {180, 0, 180},
               {-180, 0, -180}, {10, 720, 730}, {-170, 170, 190}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(UnwrapPhase(c.P, c.Reference), c.Result) << c.P << " against " << c.Reference;
  const double far = UnwrapPhase(1e9 + 33, 0);
  EXPECT_LE(std::fabs(far), 180);
  EXPECT_NEAR(std::remainder(far - 33 - 1e9, 360.0), 0, 1e-3);
  EXPECT_TRUE(std::isinf(UnwrapPhase(INFINITY, 0)));
  EXPECT_TRUE(std::isnan(UnwrapPhase(NAN, 0)));
}

TEST(PackedSpectrumBins, PhaseOfAnImpulseAndTheBinsWithoutImaginaryPart) {
  constexpr int N = 64, D = 3;
  const std::vector<double> s = PackedSpectrum(Impulse(N, D));
  const TPackedSpectrum spectrum{s.data(), N / 2};
  EXPECT_EQ(spectrum.Imaginary(0), 0);
  EXPECT_EQ(spectrum.Imaginary(N / 2), 0);
  for (uint32_t k = 0; k <= N / 2; ++k) {
    const double expected = Wrap(360.0 * k * D / N);
    // +180 and -180 are the same direction.
    EXPECT_NEAR(Wrap(spectrum.Phase(k) - expected), 0, 1e-9) << k;
  }
}

TEST(PhaseViews, ModesOfTheCompleteRenderer) {
  constexpr int N = 256, D = 5; // 7.03125 degrees per bin
  const std::vector<double> s = PackedSpectrum(Impulse(N, D));
  const TPackedSpectrum spectrum{s.data(), N / 2};
  const double step = 360.0 * D / N;
  const uint32_t first = 40, last = 120;
  std::vector<double> v;

  CompletePhaseValues(spectrum, 0, first, last, v);
  ASSERT_EQ(v.size(), last - first);
  for (uint32_t k = first; k < last; ++k)
    EXPECT_NEAR(v[k - first], spectrum.Phase(k), 1e-12);

  // Unwrapped: a straight line, continued from the turns below the first bin.
  CompletePhaseValues(spectrum, 1, first, last, v);
  for (uint32_t k = first; k < last; ++k)
    EXPECT_NEAR(v[k - first], step * k, 1e-6) << k;

  // Phase step: 0, then the constant step.
  CompletePhaseValues(spectrum, 2, first, last, v);
  EXPECT_EQ(v[0], 0);
  for (uint32_t k = first + 1; k < last; ++k)
    EXPECT_NEAR(v[k - first], step, 1e-6) << k;

  // Group delay: a falling phase steps by -step, folded into 0 ... 360.
  const std::vector<double> advanced = PackedSpectrum(Impulse(N, N - D));
  const TPackedSpectrum early{advanced.data(), N / 2};
  CompleteGroupDelayValues(early, first, last, v);
  EXPECT_EQ(v[0], 0);
  for (uint32_t k = first + 1; k < last; ++k)
    EXPECT_NEAR(v[k - first], 360 - step, 1e-6) << k;
  CompleteGroupDelayValues(spectrum, first, last, v);
  for (uint32_t k = first + 1; k < last; ++k)
    EXPECT_NEAR(v[k - first], step, 1e-6) << k;
}

TEST(PhaseViews, ModesOfTheFastRenderer) {
  constexpr int N = 256, D = 5;
  const std::vector<double> s = PackedSpectrum(Impulse(N, D));
  const TPackedSpectrum spectrum{s.data(), N / 2};
  const double step = 360.0 * D / N;
  const uint32_t first = 40, last = 120;
  std::vector<double> v;
  // Carried from 0 at bin 0: the unwrapped line without any offset.
  FastPhaseValues(spectrum, 1, first, last, v);
  for (uint32_t k = first; k < last; ++k)
    EXPECT_NEAR(v[k - first], step * k, 1e-6) << k;
  FastPhaseValues(spectrum, 2, first, last, v);
  EXPECT_EQ(v[0], 0);
  for (uint32_t k = first + 1; k < last; ++k)
    EXPECT_NEAR(v[k - first], step, 1e-6) << k;
  // An empty range gives nothing.
  FastPhaseValues(spectrum, 1, 50, 50, v);
  EXPECT_TRUE(v.empty());
}

} // namespace
