#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "fft/FFTRealSD.h"
#include "fft/FFTRealSingle.h"

namespace {

using enum TWindowMode;

// The window itself: applied to a block of ones.
template <typename FFT>
std::vector<double> Window(TWindowMode Mode, int32_t N) {
  FFT fft(N);
  fft.SetWindowMode(Mode);
  TSingleArray block(N, 1.0f);
  fft.MultiplyByWindow(block);
  return {block.begin(), block.end()};
}

struct TSmallCase {
  TWindowMode Mode;
  std::vector<double> Values;
  double Tolerance;
};

TEST(WindowFunctions, FourPointValues) {
  const TSmallCase cases[] = {
      {wmRectangular, {1, 1, 1, 1}, 0},         {wmHanning, {0.5, 1, 0.5, 0}, 1e-7},
      {wmHamming, {0.54, 1, 0.54, 0.08}, 1e-7}, {wmBartlett, {0, 0.5, 1, 0.5}, 0},
      {wmWelch, {0.75, 1, 1, 0.75}, 0},         {wmGaussian, {0.0067, 0.2865, 1, 0.2865}, 1e-4},
  };
  for (const auto& c : cases) {
    const auto w = Window<TFFTRealSingle>(c.Mode, 4);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(w[k], c.Values[k], c.Tolerance) << static_cast<int>(c.Mode) << " " << k;
  }
}

struct TCosineSumCase {
  TWindowMode Mode;
  double A0, A1, A2, A3;
};

// The rotated angle pair against cos per sample, at angles 2*pi*(k + 1)/N.
TEST(WindowFunctions, CosineSumsFollowTheirFormulas) {
  const TCosineSumCase cases[] = {
      {wmHanning, 0.5, 0.5, 0, 0},
      {wmHamming, 0.54, 0.46, 0, 0},
      {wmBlackman, 0.42, 0.5, 0.08, 0},
      {wmBlackmanHarris, 0.35875, 0.48829, 0.14128, 0.01168},
      {wmFlatTop, 0.2810639, 0.5208972, 0.1980399, 0},
      {wmAlbrecht2T, 0.5383553946707251, 0.4616446053292749, 0, 0},
      {wmAlbrecht3T, 0.4243800934609435, 0.4973406350967378, 0.07827927144231873, 0},
      {wmAlbrecht4T, 0.3635819267707608, 0.4891774371450171, 0.1365995139786921,
       0.01064112210553003},
  };
  for (int32_t n : {8, 1024, 1 << 18}) {
    for (const auto& c : cases) {
      const auto w = Window<TFFTRealSingle>(c.Mode, n);
      for (int32_t k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * (k + 1) / n;
        const double expected =
            c.A0 - c.A1 * std::cos(t) + c.A2 * std::cos(2 * t) - c.A3 * std::cos(3 * t);
        ASSERT_NEAR(w[k], expected, 2e-7) << static_cast<int>(c.Mode) << " N=" << n << " k=" << k;
      }
    }
  }
}

TEST(WindowFunctions, PiecewiseWindowsFollowTheirFormulas) {
  for (int32_t n : {2, 16, 1 << 16}) {
    const auto bartlett = Window<TFFTRealSingle>(wmBartlett, n);
    const auto gaussian = Window<TFFTRealSingle>(wmGaussian, n);
    const auto welch = Window<TFFTRealSingle>(wmWelch, n);
    const float q = 4.0f / (static_cast<float>(n) * n);
    for (int32_t k = 0; k < n; ++k) {
      ASSERT_NEAR(bartlett[k], 1 - std::abs(2.0 * k / n - 1), 1e-7) << n << " " << k;
      const double d = (2.0 * k - n) / n;
      ASSERT_NEAR(gaussian[k], std::exp(-5 * d * d), 1e-7) << n << " " << k;
      const double a = k >= n / 2 ? k - n / 2 : n / 2 - 1 - k;
      ASSERT_NEAR(welch[k], 1 - a * a * q, 1e-7) << n << " " << k;
    }
  }
}

// (2k - N)^2 overflows 32-bit integers from N = 2^16 on.
TEST(WindowFunctions, GaussianOfALongBlock) {
  const int32_t n = 1 << 20;
  const auto w = Window<TFFTRealSingle>(wmGaussian, n);
  EXPECT_NEAR(w[0], std::exp(-5.0), 1e-7);
  EXPECT_EQ(w[n / 2], 1.0);
  EXPECT_NEAR(w[n / 4], std::exp(-1.25), 1e-7);
}

TEST(WindowFunctions, Factors) {
  const std::pair<TWindowMode, double> cases[] = {
      {wmRectangular, 1.0}, {wmBartlett, 2.0},    {wmHanning, 2.0317},     {wmHamming, 1.8768},
      {wmGaussian, 2.0},    {wmBlackman, 2.0323}, {wmBlackmanHarris, 2.8}, {wmFlatTop, 2.0},
      {wmWelch, 2.0},       {wmAlbrecht2T, 2.0},  {wmAlbrecht3T, 2.0},     {wmAlbrecht4T, 2.0},
  };
  TFFTRealSingle single(16);
  TFFTRealSD sd(16);
  for (const auto& [mode, factor] : cases) {
    single.SetWindowMode(mode);
    sd.SetWindowMode(mode);
    EXPECT_EQ(single.WindowFactor(), factor) << static_cast<int>(mode);
    EXPECT_EQ(sd.WindowFactor(), factor) << static_cast<int>(mode);
  }
}

TEST(WindowFunctions, RectangularLeavesEveryBitAlone) {
  TFFTRealSingle fft(8);
  fft.SetWindowMode(wmHanning);
  fft.SetWindowMode(wmRectangular);
  TSingleArray block{-0.0f,
                     1e-40f,
                     std::numeric_limits<float>::quiet_NaN(),
                     3.0f,
                     std::numeric_limits<float>::infinity(),
                     -7.25f,
                     1.0f,
                     0.5f};
  const TSingleArray before = block;
  fft.MultiplyByWindow(block);
  EXPECT_EQ(std::memcmp(block.data(), before.data(), sizeof(float) * block.size()), 0);
}

// No coefficients for Albrecht 5 to 10 terms: the mode is recorded, the
// window bound before stays.
TEST(WindowFunctions, AlbrechtWithoutCoefficientsKeepsThePreviousWindow) {
  for (TWindowMode mode : {wmAlbrecht5T, wmAlbrecht7T, wmAlbrecht10T}) {
    TFFTRealSingle fft(4);
    fft.SetWindowMode(wmHanning);
    fft.SetWindowMode(mode);
    EXPECT_EQ(fft.WindowMode(), mode);
    EXPECT_EQ(fft.WindowFactor(), 2.0317);
    TSingleArray block(4, 1.0f);
    fft.MultiplyByWindow(block);
    EXPECT_NEAR(block[0], 0.5, 1e-7);
    EXPECT_EQ(block[3], 0.0f);
  }
}

TEST(WindowFunctions, WindowCoversTheCurrentLengthOnly) {
  TFFTRealSingle fft(4);
  fft.SetWindowMode(wmHanning);
  TSingleArray block(6, 1.0f);
  fft.MultiplyByWindow(block);
  EXPECT_EQ(block[3], 0.0f);
  EXPECT_EQ(block[4], 1.0f);
  EXPECT_EQ(block[5], 1.0f);
  TSingleArray tooShort(3, 1.0f);
  EXPECT_THROW(fft.MultiplyByWindow(tooShort), std::invalid_argument);
}

// The spectrum component differs in two windows: a flat top spanning the
// block symmetrically, and Welch falling from 1 at the first sample.
TEST(WindowFunctions, SpectrumComponentFlatTopAndWelch) {
  for (int32_t n : {4, 64, 4096}) {
    const auto flatTop = Window<TFFTRealSD>(wmFlatTop, n);
    const auto welch = Window<TFFTRealSD>(wmWelch, n);
    for (int32_t k = 0; k < n; ++k) {
      const double t = 2 * std::numbers::pi * k / (n - 1);
      ASSERT_NEAR(flatTop[k], 0.2810639 - 0.5208972 * std::cos(t) + 0.1980399 * std::cos(2 * t),
                  2e-7)
          << n << " " << k;
      ASSERT_NEAR(welch[k], 1 - static_cast<double>(k) * k / (static_cast<double>(n) * n), 1e-7)
          << n << " " << k;
    }
  }
  // One sample: the angle 0 rather than 0/0.
  EXPECT_NEAR(Window<TFFTRealSD>(wmFlatTop, 1)[0], 0.2810639 - 0.5208972 + 0.1980399, 1e-7);
  // The other windows are those of the 32-bit transform.
  for (TWindowMode mode : {wmHanning, wmBartlett, wmGaussian, wmBlackmanHarris})
    EXPECT_EQ(Window<TFFTRealSD>(mode, 64), Window<TFFTRealSingle>(mode, 64));
}

} // namespace
