#include "fft/FFTRealSD.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "FFTOracle.h"
#include "fft/FFTRealSingle.h"
#include "fft/MagnitudeSpectrum.h"

namespace {

constexpr double kFloatEps = std::numeric_limits<float>::epsilon();
constexpr double kDoubleEps = std::numeric_limits<double>::epsilon();

class FFTRealSDVsFFTW : public testing::TestWithParam<int32_t> {};

// 64-bit stages: held to double rounding against FFTW in extended precision.
TEST_P(FFTRealSDVsFFTW, ForwardMatchesIn64Bits) {
  const int32_t n = GetParam();
  TFFTRealSD fft(n);
  const TSingleArray x = FFTOracle::RandomBlock<float>(n, 5 + n);
  TDoubleArray F(n);
  fft.ForwardTransform(F, x);
  EXPECT_LE(FFTOracle::RelativeError(F, FFTOracle::ForwardExtended(x)),
            FFTOracle::ErrorBound(kDoubleEps, n));
}

// 32-bit stages after the first.
TEST_P(FFTRealSDVsFFTW, InverseMatchesIn32Bits) {
  const int32_t n = GetParam();
  TFFTRealSD fft(n);
  const TDoubleArray F = FFTOracle::RandomBlock<double>(n, 7 + n);
  TSingleArray x(n);
  fft.InverseTransform(F, x);
  EXPECT_LE(FFTOracle::RelativeError(x, FFTOracle::Inverse(F)),
            FFTOracle::ErrorBound(kFloatEps, n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FFTRealSDVsFFTW, testing::ValuesIn(FFTOracle::TestedLengths()),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

// The 64-bit result rounds to what the 32-bit transform gives, within the
// 32-bit object's own rounding.
TEST(FFTRealSD, AgreesWithTheSingleTransform) {
  for (int32_t n : {8, 16, 1024}) {
    TFFTRealSD sd(n);
    TFFTRealSingle single(n);
    const TSingleArray x = FFTOracle::RandomBlock<float>(n, 11);
    TDoubleArray wide(n);
    TSingleArray narrow(n);
    sd.ForwardTransform(wide, x);
    single.ForwardTransform(narrow, x);
    EXPECT_LE(FFTOracle::RelativeError(narrow, wide), FFTOracle::ErrorBound(kFloatEps, n)) << n;
  }
}

TEST(FFTRealSD, ImpulseIsZeroDecibelsInEveryBin) {
  TFFTRealSD fft(8192);
  TSingleArray x(8192, 0.0f);
  x[0] = 1.0f;
  TDoubleArray F(8192), M(4097, 1.0);
  fft.ForwardTransform(F, x);
  fft.SpectrumToMagnitudeDB(F, M);
  for (int k = 0; k <= 4096; ++k)
    ASSERT_EQ(M[k], 0.0) << k;
}

TEST(FFTRealSD, EmptyBlockIsMinus400DecibelsNyquistIncluded) {
  for (int32_t n : {2, 4, 64}) {
    TFFTRealSD fft(n);
    TSingleArray x(n, 0.0f);
    TDoubleArray F(n), M(n / 2 + 1, 1.0);
    fft.ForwardTransform(F, x);
    fft.SpectrumToMagnitudeDB(F, M);
    for (int k = 0; k <= n / 2; ++k)
      EXPECT_NEAR(M[k], -400.0, 1e-9) << n << " " << k;
  }
}

TEST(FFTRealSD, CosineAtAQuarterOfTheRateIsNOverTwoInItsBin) {
  const int32_t n = 8192;
  TFFTRealSD fft(n);
  TSingleArray x(n);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<float>(std::cos(3.14159265358979 * i / 2));
  TDoubleArray F(n), M(n / 2 + 1);
  fft.ForwardTransform(F, x);
  fft.SpectrumToMagnitudeDB(F, M);
  EXPECT_NEAR(M[n / 4], 20 * std::log10(n / 2.0), 1e-9);
  EXPECT_LT(M[n / 4 + 1], -100.0);
}

// Magnitudes combine both halves of the packed layout: bins with only an
// imaginary part, and DC and Nyquist read as absolute values.
TEST(FFTRealSD, MagnitudeOfAPackedSpectrum) {
  TFFTRealSD fft(8);
  const TDoubleArray F{-2.0, 3.0, 0.0, 0.0, 0.5, 4.0, -10.0, 0.0};
  TDoubleArray M(5);
  fft.SpectrumToMagnitudeDB(F, M);
  const double expected[] = {20 * std::log10(2.0), 20 * std::log10(5.0), 20 * std::log10(10.0),
                             -400.0, 20 * std::log10(0.5)};
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(M[k], expected[k], 1e-9) << k;
  TDoubleArray tooShort(4);
  EXPECT_THROW(fft.SpectrumToMagnitudeDB(F, tooShort), std::invalid_argument);
}

TEST(FFTRealSD, InverseOfForwardIsNTimesTheSignal) {
  for (int32_t n : {1, 2, 4, 8, 16, 32, 4096}) {
    TFFTRealSD fft(n);
    const TSingleArray x = FFTOracle::RandomBlock<float>(n, 3);
    TDoubleArray F(n);
    TSingleArray y(n);
    fft.ForwardTransform(F, x);
    fft.InverseTransform(F, y);
    fft.RescaleByLength(y);
    EXPECT_LE(FFTOracle::RelativeError(y, std::vector<double>(x.begin(), x.end())),
              FFTOracle::ErrorBound(kFloatEps, n))
        << n;
  }
}

TEST(FFTRealSD, DefaultsAndSizeChanges) {
  TFFTRealSD fft;
  EXPECT_EQ(fft.FFTLength(), 8192);
  EXPECT_EQ(fft.WindowMode(), TWindowMode::wmRectangular);
  int fired = 0;
  fft.OnSizeChanged = [&](TFFTReal*) { ++fired; };
  fft.SetFFTLength(8192);
  fft.SetFFTLength(256);
  fft.SetFFTLength(256);
  EXPECT_EQ(fired, 1);
  EXPECT_THROW(fft.SetFFTLength(100), std::invalid_argument);
}

} // namespace

TEST(MagnitudeSpectrum, RefusesASignalPastTheLongestTransform) {
  // 2^32 + 1 samples, which a 32-bit length would have taken for 1. Without
  // channels the container holds no storage.
  TTimeDomain time;
  time.SetMaximumTime((TFrame{1} << 32) + 1);
  TFrequencyDomain frequency;
  TFFTRealSD fft;
  EXPECT_THROW(ComputeMagnitudeSpectrum(fft, time, frequency, false), std::runtime_error);
  EXPECT_EQ(frequency.FFTSize(), 0u);
}

// Every channel of the time container gets its spectrum: a unit impulse at
// sample k has the magnitude 0 dB in every bin and, with ScaleByLength,
// -20 lg N; the channels the frequency container lacked come in the time
// channels' colours, and channels it had beyond them go.
TEST(MagnitudeSpectrum, EveryChannelGetsItsSpectrum) {
  TTimeDomain time;
  time.SetMaximumTime(1000);
  for (int c = 0; c < 3; ++c) {
    TTimeDomainChannel& channel = time.Channels().Add();
    channel.ChannelData[static_cast<std::size_t>(7 * c)] = c == 1 ? 0.5f : 1.0f;
  }
  time.Channels().Items(2).SetColor(0x123456);
  TFrequencyDomain frequency;
  frequency.Channels().Add();
  TFFTRealSD fft;
  for (const bool scaled : {false, true}) {
    ComputeMagnitudeSpectrum(fft, time, frequency, scaled);
    ASSERT_EQ(frequency.FFTSize(), 1024u);
    ASSERT_EQ(frequency.Channels().Count(), 3);
    EXPECT_EQ(frequency.Channels().Items(2).Color(), 0x123456);
    for (int c = 0; c < 3; ++c) {
      const double level = (c == 1 ? -6.0206 : 0.0) + (scaled ? -20 * std::log10(1024.0) : 0.0);
      for (double db : frequency.Channels().Items(c).Magnitude)
        ASSERT_NEAR(db, level, 1e-3) << "channel " << c << (scaled ? ", scaled" : "");
    }
  }
  time.Channels().Delete(2);
  time.Channels().Delete(1);
  ComputeMagnitudeSpectrum(fft, time, frequency, false);
  EXPECT_EQ(frequency.Channels().Count(), 1);
}
