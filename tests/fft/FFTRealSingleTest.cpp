#include "fft/FFTRealSingle.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <gtest/gtest.h>

#include "FFTOracle.h"

namespace {

constexpr double kFloatEps = 1.1920929e-7;

TSingleArray Forward(TFFTRealSingle& fft, const TSingleArray& x) {
  TSingleArray F(x.size());
  fft.ForwardTransform(F, x);
  return F;
}

TSingleArray Inverse(TFFTRealSingle& fft, const TSingleArray& F) {
  TSingleArray x(F.size());
  fft.InverseTransform(F, x);
  return x;
}

TEST(FFTRealSingle, OnePointCopies) {
  TFFTRealSingle fft(1);
  EXPECT_EQ(Forward(fft, {0.75f}), TSingleArray{0.75f});
  EXPECT_EQ(Inverse(fft, {-0.5f}), TSingleArray{-0.5f});
}

TEST(FFTRealSingle, TwoPointsAreSumAndDifference) {
  TFFTRealSingle fft(2);
  EXPECT_EQ(Forward(fft, {3.0f, 1.0f}), (TSingleArray{4.0f, 2.0f}));
  EXPECT_EQ(Inverse(fft, {3.0f, 1.0f}), (TSingleArray{4.0f, 2.0f}));
}

// Every length from 1 to 4096: exact, since only 0 and 1 are combined.
TEST(FFTRealSingle, ImpulseAtZeroIsFlatAndReal) {
  for (int32_t n = 1; n <= 4096; n *= 2) {
    TFFTRealSingle fft(n);
    TSingleArray x(n, 0.0f);
    x[0] = 1.0f;
    const TSingleArray F = Forward(fft, x);
    for (int32_t k = 0; k < n; ++k)
      EXPECT_EQ(F[k], k <= n / 2 ? 1.0f : 0.0f) << n << " " << k;
  }
}

// Fixes the sign convention: the stored imaginary parts are +sin.
TEST(FFTRealSingle, ImpulseAtOneGivesCosineAndPlusSine) {
  for (int32_t n = 4; n <= 4096; n *= 2) {
    TFFTRealSingle fft(n);
    TSingleArray x(n, 0.0f);
    x[1] = 1.0f;
    const TSingleArray F = Forward(fft, x);
    for (int32_t k = 0; k <= n / 2; ++k)
      EXPECT_NEAR(F[k], std::cos(2 * std::numbers::pi * k / n), 1e-6) << n << " re " << k;
    for (int32_t k = 1; k < n / 2; ++k)
      EXPECT_NEAR(F[n / 2 + k], std::sin(2 * std::numbers::pi * k / n), 1e-6) << n << " im " << k;
  }
}

// Random blocks against FFTW for every length 2^0 ... 2^16 and 2^20, with
// an error bound that grows like log2 N.
class FFTRealSingleVsFFTW : public testing::TestWithParam<int32_t> {};

TEST_P(FFTRealSingleVsFFTW, ForwardMatches) {
  const int32_t n = GetParam();
  TFFTRealSingle fft(n);
  const TSingleArray x = FFTOracle::RandomBlock<float>(n, 17 + n);
  const TSingleArray F = Forward(fft, x);
  EXPECT_LE(FFTOracle::RelativeError(F, FFTOracle::Forward(x)),
            FFTOracle::ErrorBound(kFloatEps, n));
}

TEST_P(FFTRealSingleVsFFTW, InverseMatches) {
  const int32_t n = GetParam();
  TFFTRealSingle fft(n);
  const TSingleArray F = FFTOracle::RandomBlock<float>(n, 29 + n);
  const TSingleArray x = Inverse(fft, F);
  EXPECT_LE(FFTOracle::RelativeError(x, FFTOracle::Inverse(F)),
            FFTOracle::ErrorBound(kFloatEps, n));
}

TEST_P(FFTRealSingleVsFFTW, InverseOfForwardIsNTimesTheSignal) {
  const int32_t n = GetParam();
  TFFTRealSingle fft(n);
  const TSingleArray x = FFTOracle::RandomBlock<float>(n, 41 + n);
  TSingleArray y = Inverse(fft, Forward(fft, x));
  const std::vector<double> scaled(x.begin(), x.end());
  fft.RescaleByLength(y);
  EXPECT_LE(FFTOracle::RelativeError(y, scaled), 2 * FFTOracle::ErrorBound(kFloatEps, n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FFTRealSingleVsFFTW,
                         testing::ValuesIn(FFTOracle::TestedLengths()),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

TEST(FFTRealSingle, SixteenPointRoundTripIsSixteenTimesTheSignal) {
  TFFTRealSingle fft(16);
  TSingleArray x(16);
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<float>(i % 5) - 1.5f;
  const TSingleArray y = Inverse(fft, Forward(fft, x));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(y[i], 16 * x[i], 1e-5) << i;
}

TEST(FFTRealSingle, RescaleByLengthDividesByTheCurrentLength) {
  TFFTRealSingle fft(4);
  TSingleArray block{8.0f, -4.0f, 1.0f, 3.0f, 100.0f};
  fft.RescaleByLength(block);
  EXPECT_EQ(block, (TSingleArray{2.0f, -1.0f, 0.25f, 0.75f, 100.0f}));
}

TEST(FFTRealSingle, SizeChangedFiresOnlyOnARealChange) {
  TFFTRealSingle fft(64);
  int fired = 0;
  fft.OnSizeChanged = [&](TFFTReal* Sender) {
    EXPECT_EQ(Sender, &fft);
    ++fired;
  };
  fft.SetFFTLength(64);
  EXPECT_EQ(fired, 0);
  fft.SetFFTLength(128);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(fft.FFTLength(), 128);
  EXPECT_EQ(fft.Order(), 7);
  // The new length is in use at once.
  TSingleArray x(128, 0.0f);
  x[0] = 1.0f;
  EXPECT_EQ(Forward(fft, x)[64], 1.0f);
}

TEST(FFTRealSingle, DefaultsOfTheOwnedForm) {
  TFFTRealSingle fft;
  EXPECT_EQ(fft.FFTLength(), 8192);
  EXPECT_EQ(fft.Order(), 13);
  EXPECT_EQ(fft.WindowMode(), TWindowMode::wmRectangular);
  EXPECT_EQ(fft.WindowFactor(), 1.0);
  EXPECT_FALSE(fft.ApplyWindow() || fft.Rescale() || fft.ReIm2AbsArg() || fft.AbsArg2ReIm());
}

TEST(FFTRealSingle, RefusesLengthsThatAreNotPowersOfTwo) {
  for (int32_t bad : {0, -8, 3, 12, 1000, (1 << 30) + 1, INT32_MIN})
    EXPECT_THROW(TFFTRealSingle{bad}, std::invalid_argument) << bad;
  TFFTRealSingle fft(16);
  EXPECT_THROW(fft.SetFFTLength(24), std::invalid_argument);
  EXPECT_EQ(fft.FFTLength(), 16);
}

TEST(FFTRealSingle, RefusesBlocksShorterThanTheLength) {
  TFFTRealSingle fft(16);
  TSingleArray shortBlock(15), block(16);
  EXPECT_THROW(fft.ForwardTransform(block, shortBlock), std::invalid_argument);
  EXPECT_THROW(fft.ForwardTransform(shortBlock, block), std::invalid_argument);
  EXPECT_THROW(fft.InverseTransform(shortBlock, block), std::invalid_argument);
  EXPECT_THROW(fft.RescaleByLength(shortBlock), std::invalid_argument);
}

TEST(FFTRealSingle, LongerBlocksUseOnlyTheirFirstEntries) {
  TFFTRealSingle fft(8);
  TSingleArray x(12, 0.0f), F(12, -7.0f);
  x[0] = 1.0f;
  x[9] = 5.0f; // beyond the length: ignored
  fft.ForwardTransform(F, x);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(F[k], k <= 4 ? 1.0f : 0.0f) << k;
  for (int k = 8; k < 12; ++k)
    EXPECT_EQ(F[k], -7.0f) << k;
}

} // namespace
