// The synchronized sweep: its lengths, and its samples against the
// exponential sweep x(t) = sin(2 pi f1 L (e^(t/L) - 1)) computed here in
// long double from the published form.
#include "signal/SyncSweep.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <gtest/gtest.h>

#include "signal/Domain.h"

namespace {
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// The length at which f1 / (k - 1) = Periods, k = (f2/f1)^(1/length) being
// the growth per sample: ln(f2/f1) / ln(1 + f1 / Periods).
long double LengthFor(long long Periods, double Rate) {
  const long double f1 = static_cast<float>(20.0 / Rate);
  return std::log(0.5L / f1) / std::log1p(f1 / Periods);
}
} // namespace

// For every size of the window's list and the typed sizes up to 2^24: the
// nearest length at which f1 L is whole.
TEST(SyncSweep, LengthIsTheNearestWithWholePeriods) {
  for (double rate : kRates)
    for (int power = 8; power <= 24; ++power) {
      const TFrame size = TFrame{1} << power;
      const TSweepParameters sweep = SyncSweepParameters(size, rate);
      EXPECT_TRUE(sweep.Synchronized);
      EXPECT_EQ(sweep.Length, SyncSweepLength(size, rate));
      EXPECT_EQ(sweep.StartFrequency, static_cast<float>(20.0 / rate) * rate);
      EXPECT_EQ(sweep.StopFrequency, rate / 2);
      const long long periods = std::llround(sweep.Periods());
      ASSERT_GE(periods, 1) << size << " at " << rate;
      // Rounding the length to a sample leaves well under 1e-4 of a period;
      // harmonic h then lags by (h - 1) times that, under 0.3 degrees at H9.
      EXPECT_NEAR(sweep.Periods(), static_cast<double>(periods), 1e-4) << size << " at " << rate;
      EXPECT_EQ(sweep.Length, std::llround(LengthFor(periods, rate))) << size << " at " << rate;
      const long double off = std::fabs(static_cast<long double>(sweep.Length - size));
      if (periods > 1) {
        EXPECT_LE(off, std::fabs(LengthFor(periods - 1, rate) - size)) << size << " at " << rate;
      }
      EXPECT_LE(off, std::fabs(LengthFor(periods + 1, rate) - size)) << size << " at " << rate;
    }
}

TEST(SyncSweep, LengthsAtLeastAndAtMost) {
  for (double rate : kRates) {
    const TFrame first = SyncSweepLength(1, rate);
    EXPECT_EQ(first, std::llround(LengthFor(1, rate)));
    EXPECT_EQ(SyncSweepLengthAtMost(first - 1, rate), 0);
    EXPECT_EQ(SyncSweepLengthAtLeast(1, rate), first);
    for (TFrame x : {TFrame{20000}, TFrame{65536}, TFrame{1} << 20, first, 3 * first}) {
      const TFrame atLeast = SyncSweepLengthAtLeast(x, rate);
      const TFrame atMost = SyncSweepLengthAtMost(x, rate);
      EXPECT_GE(atLeast, x);
      EXPECT_LE(atMost, x);
      // Both are sync lengths (none at most x below the first), and none
      // lies between them and x.
      EXPECT_EQ(SyncSweepLength(atLeast, rate), atLeast);
      EXPECT_LT(SyncSweepLengthAtMost(atLeast - 1, rate), x);
      EXPECT_GT(SyncSweepLengthAtLeast(atMost + 1, rate), x);
      if (x < first) {
        EXPECT_EQ(atMost, 0) << x;
      } else {
        EXPECT_EQ(SyncSweepLength(atMost, rate), atMost);
      }
    }
  }
}

// The generated samples are the exponential sweep whose f1 L the
// parameters give, and that number is whole: so harmonic h of the sweep,
// sin(h phi(t)), is the sweep advanced by L ln h with no phase left over.
TEST(SyncSweep, IsTheExponentialSweepWithWholePeriods) {
  for (double rate : {44100.0, 96000.0}) {
    const TSweepParameters sweep = SyncSweepParameters(65536, rate);
    TTimeDomain domain;
    TTimeDomainChannel& channel = domain.Channels().Add();
    domain.SetMaximumTime(static_cast<uint32_t>(sweep.Length));
    GenerateSyncSweep(channel, rate);
    const long double periods = sweep.Periods(), L = sweep.RateConstant;
    EXPECT_NEAR(sweep.Periods(), std::round(sweep.Periods()), 1e-4);
    double worst = 0.0;
    for (TFrame i = 0; i < sweep.Length; ++i) {
      // Cycles, reduced before the sine so that long double keeps them.
      const long double cycles = periods * std::expm1(static_cast<long double>(i) / L);
      const long double fraction = cycles - std::floor(cycles);
      const auto expected =
          static_cast<double>(std::sin(2.0L * std::numbers::pi_v<long double> * fraction));
      worst =
          std::max(worst, std::fabs(channel.ChannelData[static_cast<std::size_t>(i)] - expected));
    }
    EXPECT_LT(worst, 2e-5) << rate;
    // It runs from 20 Hz to half the rate: L ln(f2/f1) is its length.
    EXPECT_NEAR(L * std::log(sweep.StopFrequency / sweep.StartFrequency),
                static_cast<double>(sweep.Length), 1e-6 * static_cast<double>(sweep.Length));
  }
}
