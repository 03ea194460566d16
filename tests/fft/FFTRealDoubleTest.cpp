#include "fft/FFTRealDouble.h"

#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "FFTOracle.h"

namespace {

constexpr double kDoubleEps = std::numeric_limits<double>::epsilon();

class FFTRealDoubleVsFFTW : public testing::TestWithParam<int32_t> {};

// Every stage in 64 bits, both ways: held to double rounding against FFTW in
// extended precision (the inverse through a round trip of that reference).
TEST_P(FFTRealDoubleVsFFTW, BothWaysMatchIn64Bits) {
  const int32_t n = GetParam();
  TFFTRealDouble fft(n);
  const TDoubleArray x = FFTOracle::RandomBlock<double>(n, 3 + n);
  TDoubleArray F(n), back(n);
  fft.ForwardTransform(F, x);
  EXPECT_LE(FFTOracle::RelativeError(F, FFTOracle::ForwardExtended(x)),
            FFTOracle::ErrorBound(kDoubleEps, n));
  fft.InverseTransform(F, back);
  TDoubleArray scaled(x);
  for (double& v : scaled)
    v *= n;
  EXPECT_LE(FFTOracle::RelativeError(back, scaled), 2 * FFTOracle::ErrorBound(kDoubleEps, n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FFTRealDoubleVsFFTW,
                         testing::ValuesIn(FFTOracle::TestedLengths()),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

TEST(FFTRealDouble, RefusesLengthsAndBlocksThatDoNotFit) {
  for (int32_t length : {0, 3, 1000, -8})
    EXPECT_THROW(TFFTRealDouble{length}, std::invalid_argument) << length;
  TFFTRealDouble fft(16);
  TDoubleArray shortBlock(8), block(16);
  EXPECT_THROW(fft.ForwardTransform(block, shortBlock), std::invalid_argument);
  EXPECT_THROW(fft.InverseTransform(shortBlock, block), std::invalid_argument);
}

} // namespace
