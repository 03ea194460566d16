#include "chart/AxisMath.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

struct TimeStepCase {
  TFrame SampleCount;
  double SamplesPerPixel;
  TFrame Step;
};

TEST(AutomaticTimeStep, RoundStepsDoubledToAtLeastAPixel) {
  const TimeStepCase cases[] = {
      {8192, 8192.0 / 441, 800}, // a tenth of the span, rounded
      {100, 100.0 / 441, 10},    // log10 100 - 0.5 = 1.5 rounds to 2 (ties to even)
      {50, 50.0 / 441, 5},       //
      {8192, 1000, 1600},        // 800 doubled once to cover a pixel
      {8192, 1700, 3200},        // twice
      {1000000, 1000000.0 / 441, 100000},
      {100000000000, 100000000000.0 / 441, 10000000000}, // past 2^32 samples
      {9, 9.0 / 441, 1}, // no decade: the pixel step, 0.02, then at least 1
      {5, 2.5, 2},       // the pixel step 2.5 rounds to even
      {0, 1, 1},         // no samples: never 0
  };
  for (const TimeStepCase& c : cases)
    EXPECT_EQ(AutomaticTimeStep(c.SampleCount, c.SamplesPerPixel), c.Step)
        << c.SampleCount << " samples at " << c.SamplesPerPixel << " per pixel";
}

TEST(TimeSpan, UpperMinusLowerAndTheInsideOutRange) {
  constexpr TFrame k2To32 = TFrame{1} << 32;
  const struct {
    TFrame Lower, Upper, Span;
  } cases[] = {
      {0, 8192, 8192},
      {300, 300, 0},
      {k2To32, k2To32 + 8192, 8192}, // a view past 2^32 samples
      {0, 5 * k2To32, 5 * k2To32},
      {1000, 744, k2To32 - 256},    // inside out: 2^32 - 256, as 32-bit subtraction gave
      {k2To32 + 10, 5, k2To32 - 5}, // modulo 2^32
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeSpan(c.Lower, c.Upper), c.Span) << c.Lower << " ... " << c.Upper;
}

struct ValueStepCase {
  double Lower, Upper;
  TYAxisStyle Style;
  bool MF;
  double PixelsPerUnit, FontPoints;
  double Step;
};

TEST(AutomaticValueStep, DecimalAndBinaryStyles) {
  using S = TYAxisStyle;
  const ValueStepCase cases[] = {
      {-1.1, 1.1, S::yasLinear10, false, 190 / 2.2, 6, 0.2},
      {-1, 1, S::yasLinear2, false, 100, 6, 0.25},
      {-144, 10, S::yasLinear10, false, 190 / 154.0, 8, 20},
      {-180, 180, S::yasLinear10, false, 1, 6, 40},
      {-180, 180, S::yasLog, false, 1, 6, 40},
      // 1.1 x 30 points needs 33 pixels: 20 dB at 1.23 px/dB is 24.7, doubled.
      {-144, 10, S::yasLinear10, false, 190 / 154.0, 30, 40},
      // No pixel scale yet: no doubling.
      {-144, 10, S::yasLinear10, false, 0, 30, 20},
      // 1, 2, 5 x 10^k with MFGranularity: 3 -> 2, 4/6/7 -> 5, 8/9 -> 10.
      {0, 3, S::yasLinear10, true, 100, 6, 0.2},
      {0, 4, S::yasLinear10, true, 100, 6, 0.5},
      {0, 7, S::yasLinear10, true, 100, 6, 0.5},
      {0, 9, S::yasLinear10, true, 100, 6, 1},
      {0, 9, S::yasLinear10, false, 100, 6, 0.9},
      {0, 0.3, S::yasLinear2, false, 100, 6, 0.03125}, // 2^-5 x Round(1.2)
      // A zero span falls back to 0.1 and divides by nothing.
      {5, 5, S::yasLinear10, false, 100, 6, 0.1},
      {5, 5, S::yasLinear2, false, 100, 6, 0.1},
  };
  for (const ValueStepCase& c : cases)
    EXPECT_NEAR(AutomaticValueStep(c.Lower, c.Upper, c.Style, c.MF, c.PixelsPerUnit, c.FontPoints),
                c.Step, 1e-12)
        << c.Lower << " ... " << c.Upper << " style " << static_cast<int>(c.Style);
}

TEST(LogMapping, EndPointsAndGeometricMean) {
  const struct {
    double Lower, Upper;
  } ranges[] = {{20, 20000}, {0.01, 22050}, {100, 200}, {1000, 1000.5}};
  for (const auto& r : ranges) {
    const TLogMapping m = TLogMapping::From(r.Lower, r.Upper);
    const float lower = static_cast<float>(r.Lower), upper = static_cast<float>(r.Upper);
    EXPECT_NEAR(m.FrequencyToPosition(lower), 0, 1e-6) << r.Lower;
    EXPECT_NEAR(m.FrequencyToPosition(upper), 1, 1e-6) << r.Upper;
    const double mean = std::sqrt(r.Lower * r.Upper);
    EXPECT_NEAR(m.PositionToFrequency(0.5f), mean, mean * 1e-9) << r.Lower << " ... " << r.Upper;
    // The two mappings invert each other, as far as the 32-bit frequency
    // argument resolves a position (coarsely over a narrow range).
    EXPECT_NEAR(m.FrequencyToPosition(static_cast<float>(m.PositionToFrequency(0.25f))), 0.25,
                2e-4);
  }
}

TEST(TimeGrid, EightHundredOverEightKilosamples) {
  const auto grid = TimeGridPositions(800, 8192, 0.0f, false);
  ASSERT_EQ(grid.size(), 11u);
  std::vector<std::string> labels;
  for (const TGridPosition& p : grid) {
    EXPECT_EQ(p.Dark, p.Position == 0);
    labels.push_back(SampleText(TimeGridSample(p.Position, 0.0f, 8192)) + " ");
  }
  EXPECT_THAT(labels, ElementsAre("0 ", "800 ", "1.6k ", "2.4k ", "3.2k ", "4k ", "4.8k ", "5.6k ",
                                  "6.4k ", "7.2k ", "8k "));
}

TEST(TimeGrid, ShiftedViewStartsAtTheFirstMultipleInView) {
  // View 1000 ... 3000, step 500: lines at 1000, 1500, 2000, 2500.
  const TFrame count = 2000;
  const float zero = -1000.0f / count;
  const auto grid = TimeGridPositions(500, count, zero, false);
  std::vector<int64_t> samples;
  for (const TGridPosition& p : grid)
    samples.push_back(TimeGridSample(p.Position, zero, count));
  EXPECT_THAT(samples, ElementsAre(1000, 1500, 2000, 2500));
  EXPECT_TRUE(grid.front().Dark); // on the left edge
  // No samples, no grid.
  EXPECT_TRUE(TimeGridPositions(500, 0, 0, true).empty());
}

TEST(SampleText, ThousandsAndMillions) {
  const struct {
    int64_t Sample;
    const char* Text;
  } cases[] = {{0, "0"},        {800, "800"},     {1000, "1000"},     {1001, "1.001k"},
               {1600, "1.6k"},  {1234, "1.234k"}, {1000000, "1000k"}, {1000001, "1M"},
               {2000000, "2M"}, {-512, "-512"}};
  for (const auto& c : cases)
    EXPECT_EQ(SampleText(c.Sample), c.Text) << c.Sample;
}

TEST(LogGrid, DecadesAreDark) {
  const auto lines = LogGridFrequencies(20, 20000);
  std::vector<double> dark, all;
  for (const TGridPosition& f : lines) {
    all.push_back(f.Position);
    if (f.Dark) dark.push_back(f.Position);
  }
  EXPECT_THAT(dark, ElementsAre(100, 1000, 10000));
  EXPECT_EQ(all.front(), 20);
  EXPECT_EQ(all.back(), 10000);
  EXPECT_EQ(all.size(), 8u + 9 + 9 + 1); // 20 ... 90, 100 ... 900, 1k ... 9k, 10k
}

TEST(LogLabels, OneTwoFive) {
  std::vector<std::string> texts;
  for (double f : LogLabelFrequencies(20, 20000))
    texts.push_back(FrequencyLabelText(f, "Hz"));
  EXPECT_THAT(texts, ElementsAre("20Hz", "50Hz", "100Hz", "200Hz", "500Hz", "1kHz", "2kHz", "5kHz",
                                 "10kHz"));
  // A lower end of 3 or 4 starts at 5, of 6 to 9 at the next decade.
  EXPECT_THAT(LogLabelFrequencies(35, 200), ElementsAre(50, 100));
  EXPECT_THAT(LogLabelFrequencies(70, 300), ElementsAre(100, 200));
  // 1 x 10^k + 0.5 rounds to 2 (ties to even): the labels start at 2 x 10^k.
  EXPECT_THAT(LogLabelFrequencies(0.01, 0.1),
              testing::Pointwise(testing::DoubleNear(1e-15), {0.02, 0.05}));
  EXPECT_TRUE(LogLabelFrequencies(0, 100).empty());
}

TEST(ValueGrid, RowsAtMultiplesOfTheStepWithTheZeroLineDark) {
  const auto grid = ValueGridPositions(0.2, 2.2, 0.5);
  std::vector<double> values;
  for (const TGridPosition& g : grid) {
    const double v = (0.5 - g.Position) * 2.2;
    values.push_back(std::round(v * 10) / 10);
    EXPECT_NEAR(v * 5, std::round(v * 5), 1e-9) << "a multiple of the step";
    EXPECT_EQ(g.Dark, std::fabs(v) < 1e-9) << v;
  }
  EXPECT_THAT(values,
              ElementsAreArray({1.0, 0.8, 0.6, 0.4, 0.2, 0.0, -0.2, -0.4, -0.6, -0.8, -1.0}));
  EXPECT_TRUE(ValueGridPositions(0.2, 0, 0.5).empty());
  EXPECT_TRUE(ValueGridPositions(0, 2.2, 0.5).empty());
  EXPECT_TRUE(ValueGridPositions(-1, 2.2, 0.5).empty());
}

TEST(ValueLabels, SignsUnitsAndAZeroThatIsNeverScientific) {
  const struct {
    double Value;
    const char* Text;
    bool Zero;
  } cases[] = {{0.2, "+0.2 ", false}, {-0.2, "-0.2 ", false},
               {1.0, "+1 ", false},   {2.7755575615628914e-17, "0 ", true},
               {-1e-12, "0 ", true},  {-144, "-144 ", false}};
  for (const auto& c : cases) {
    const TValueLabel label = ValueLabelText(c.Value, 0.018, " ");
    EXPECT_EQ(label.Text, c.Text) << c.Value;
    EXPECT_EQ(label.IsZero, c.Zero) << c.Value;
  }
}

TEST(ValueLabels, WidestLabelFollowsTheLargerEnd) {
  EXPECT_EQ(WidestValueLabel(0.2, -1.1, 1.1, " "), "+0.2 ");
  EXPECT_EQ(WidestValueLabel(20, -144, 10, "dB"), "+100dB");
  EXPECT_EQ(WidestValueLabel(40, -180, 180, "\u00B0"), "+100\u00B0");
  EXPECT_EQ(WidestValueLabel(5, 0, 0, ""), "+5");
}

} // namespace
