// Sweeps over a chosen range: their instantaneous frequency, counted from
// zero crossings, follows f1 (f2 / f1)^(t / T) for the log sweep and the
// straight line for the linear one; a sync sweep over the range keeps a
// whole number of periods; fades are half-cosine and leave the rest alone;
// a range outside 1 Hz ... half the rate is refused.
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "measurement/Excitation.h"

namespace {
constexpr double kRate = 48000;

struct TOneChannel : TTimeDomain {
  TOneChannel() { Channels().Add(); }
};

TSingleArray Generated(TExcitationType Type, TFrame Size, const TSweepRange& Range) {
  TOneChannel domain;
  GenerateExcitation(domain, Type, Size, "", kRate, Range);
  const TSingleArray& data = domain.Channels().Items(0).ChannelData;
  return {data.begin(), data.begin() + domain.MaximumTime()};
}

// Frequency around sample At from the zero crossings within Span samples.
double CrossingFrequency(const TSingleArray& X, std::size_t At, std::size_t Span) {
  int crossings = 0;
  for (std::size_t n = At - Span / 2; n + 1 < At + Span / 2; ++n)
    crossings += (X[n] < 0) != (X[n + 1] < 0);
  return crossings / 2.0 / (static_cast<double>(Span) / kRate);
}

TEST(SweepRange, SweepsRunOverTheirRange) {
  const TSweepRange range{200, 8000, 0, 0};
  const TFrame size = 1 << 17;
  const TSingleArray log = Generated(TExcitationType::etLogSweep, size, range);
  const TSingleArray lin = Generated(TExcitationType::etLinearSweep, size, range);
  for (const double share : {0.05, 0.3, 0.6, 0.95}) {
    const auto at = static_cast<std::size_t>(share * size);
    const double logHz = 200 * std::pow(8000 / 200.0, share);
    const double linHz = 200 + (8000 - 200) * share;
    EXPECT_NEAR(CrossingFrequency(log, at, 4800), logHz, 0.03 * logHz + 10) << share;
    EXPECT_NEAR(CrossingFrequency(lin, at, 4800), linHz, 0.03 * linHz + 10) << share;
  }
}

TEST(SweepRange, ASyncSweepOverTheRangeKeepsWholePeriods) {
  const TSweepRange range{100, 10000, 0, 0};
  const TFrame length = ExcitationLength(TExcitationType::etSyncSweep, 65536, kRate, range);
  EXPECT_NE(length, ExcitationLength(TExcitationType::etSyncSweep, 65536, kRate));
  const std::optional<TSweepParameters> sweep =
      ExcitationSweep(TExcitationType::etSyncSweep, length, kRate, range);
  ASSERT_TRUE(sweep);
  EXPECT_TRUE(sweep->Synchronized);
  EXPECT_NEAR(sweep->Periods(), std::round(sweep->Periods()), 1e-3);
  EXPECT_NEAR(sweep->StartFrequency, 100, 1e-3);
  EXPECT_NEAR(sweep->StopFrequency, 10000, 1e-2);
  // L = T / ln(f2 / f1): the harmonics' advance follows the range.
  EXPECT_NEAR(sweep->RateConstant, static_cast<double>(length) / std::log(100.0), 1e-3);
}

TEST(SweepRange, FadesAreHalfCosineAndLeaveTheRestAlone) {
  const TSweepRange plain{100, 10000, 0, 0}, faded{100, 10000, 50, 20};
  const TSingleArray x = Generated(TExcitationType::etLogSweep, 65536, plain);
  const TSingleArray y = Generated(TExcitationType::etLogSweep, 65536, faded);
  const std::size_t in = 2400, out = 960, n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    double w = 1;
    if (i < in) w = 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / in);
    if (n - 1 - i < out) w = 0.5 - 0.5 * std::cos(std::numbers::pi * (n - 1 - i + 0.5) / out);
    ASSERT_NEAR(y[i], w * x[i], 1e-6) << i;
  }
}

TEST(SweepRange, RefusesARangeOutsideOrUpsideDown) {
  const struct {
    TSweepRange Range;
    const char* Expected;
  } cases[] = {
      {{0.5, 1000, 0, 0}, "within 1 Hz and half the rate (24000 Hz)"},
      {{20, 30000, 0, 0}, "within 1 Hz and half the rate"},
      {{2000, 1000, 0, 0}, "give --sweep-from below --sweep-to"},
      {{1000, 1000, 0, 0}, "give --sweep-from below --sweep-to"},
      {{20, std::nullopt, -1, 0}, "A fade lasts 0 ms or more"},
      {{20, std::nullopt, 1000, 500}, "longer than the sweep"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(SweepRangeProblem(c.Range, kRate, 65536), ::testing::HasSubstr(c.Expected));
  EXPECT_EQ(SweepRangeProblem({1, 24000, 100, 100}, kRate, 65536), "");
}
} // namespace
