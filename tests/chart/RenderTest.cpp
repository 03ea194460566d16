// Rendering, probed pixel by pixel: grid positions and colours, label
// placement, the curve renderers' rules, markers, gesture feedback and
// blending. Glyph shapes differ between machines, so text is checked by
// where its ink lies and how wide it is, never by its pixels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChartFixtures.h"
#include "chart/PlotGeometry.h"

using testing::ElementsAreArray;

namespace {

constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kWhite = 0xFFFFFFFF;
// 0xD09360 (the main window's grid colour) over black at alpha 64 and 128,
// rounded to nearest by hand: 0x60 x 64 / 255 = 24.1 ...
constexpr TColor32 kLightOnBlack = 0xFF182534;
constexpr TColor32 kDarkOnBlack = 0xFF304A68;
constexpr TColor32 kLight = 0x406093D0, kDark = 0x806093D0;

// The main window's chart on black, without labels: the plot is 2 ... 443
// wide and 208 high.
void GridChart(TAudioChart& c) {
  ConfigureAsMainWindow(c);
  c.SetColor(0x000000);
  c.XAxis().SetLabelPosition(TXAxisLabelPosition::xalpNone);
  c.YAxis().SetLabelPosition(TYAxisLabelPosition::yalpNone);
  c.XAxis().SetAutoGranularity(false);
  c.XAxis().SetTimeGranularity(800);
  c.YAxis().SetValueGranularity(0.2);
  c.Resize(443, 208);
}

TEST(Grid, LinesAtTheExpectedColumnsAndRowsInBlendedColours) {
  TAudioChart c;
  GridChart(c);
  c.PaintBuffer();
  ASSERT_EQ(c.PlotLeft(), 2);
  ASSERT_EQ(c.PlotWidth(), 441);
  TBitmap32& b = c.Buffer();
  // Samples 0, 800, ... 8000: column 2 + Round(441 x n / 8192 - 0.5).
  const std::vector<int> columns = {2, 45, 88, 131, 174, 217, 260, 303, 346, 389, 432};
  // Values 1.0, 0.8, ... -1.0 over 208 rows.
  const std::vector<int> rows = {9, 28, 47, 66, 85, 104, 123, 142, 161, 180, 199};
  const int zeroRow = 104;
  std::vector<int> foundColumns, foundRows;
  const int probeRow = 3; // above every horizontal line
  for (int x = 0; x < b.Width(); ++x)
    if (b.Pixel(x, probeRow) != kBlack) foundColumns.push_back(x);
  const int probeColumn = 20; // between vertical lines
  for (int y = 0; y < b.Height(); ++y)
    if (b.Pixel(probeColumn, y) != kBlack) foundRows.push_back(y);
  EXPECT_THAT(foundColumns, ElementsAreArray(columns));
  EXPECT_THAT(foundRows, ElementsAreArray(rows));

  // Colours: the left edge and the zero line dark, the others light; a
  // crossing blends twice.
  EXPECT_EQ(b.Pixel(2, probeRow), kDarkOnBlack);
  EXPECT_EQ(b.Pixel(45, probeRow), kLightOnBlack);
  EXPECT_EQ(b.Pixel(probeColumn, zeroRow), kDarkOnBlack);
  EXPECT_EQ(b.Pixel(probeColumn, 9), kLightOnBlack);
  EXPECT_EQ(b.Pixel(45, 9), BlendReg(kLight, kLightOnBlack)); // vertical over horizontal
  // Horizontal lines run from PlotLeft to the right edge; vertical ones over
  // the whole plot height.
  EXPECT_EQ(b.Pixel(1, 9), kBlack);
  EXPECT_EQ(b.Pixel(2, 9), BlendReg(kDark, kLightOnBlack));
  EXPECT_EQ(b.Pixel(442, 9), kLightOnBlack);
  EXPECT_EQ(b.Pixel(45, 0), kLightOnBlack);
  EXPECT_EQ(b.Pixel(45, 207), kLightOnBlack);
}

// Columns of ink in the rows Top ... Bottom - 1, grouped where they touch
// (gaps of up to Gap columns inside one group).
std::vector<std::pair<int, int>> InkRuns(TBitmap32& B, int Top, int Bottom, TColor32 Background,
                                         int Gap = 2) {
  std::vector<std::pair<int, int>> runs;
  int last = -100;
  for (int x = 0; x < B.Width(); ++x) {
    bool ink = false;
    for (int y = Top; y < Bottom && !ink; ++y)
      ink = B.Pixel(x, y) != Background;
    if (!ink) continue;
    if (x - last > Gap + 1)
      runs.push_back({x, x});
    else
      runs.back().second = x;
    last = x;
  }
  return runs;
}

// A label's ink: centred where its text (trailing unit space included) is
// centred, moved inside an image ImageWidth wide where it would stick out,
// and as wide as its visible part (never cut).
void ExpectLabelAt(TBitmap32& Measure, const std::pair<int, int>& Run, double Centre,
                   const std::string& Text, int ImageWidth) {
  std::string visible = Text;
  while (!visible.empty() && visible.back() == ' ')
    visible.pop_back();
  const int width = Measure.TextWidth(Text), inkWidth = Measure.TextWidth(visible);
  const double left = std::clamp(std::nearbyint(Centre - width / 2.0), 0.0,
                                 static_cast<double>(ImageWidth - width));
  EXPECT_NEAR(Run.first, left, 2) << Text;
  EXPECT_NEAR(Run.second - Run.first + 1, inkWidth, 2) << Text;
}

// The main window's chart on black with x labels only, room left of the plot
// for the first label, and no grid.
void LabelChart(TAudioChart& c) {
  ConfigureAsMainWindow(c);
  c.SetColor(0x000000);
  TFont font = c.Font();
  font.Color = 0xFFFFFF;
  c.SetFont(font);
  c.XAxis().SetLabelUnit(" ");
  c.YAxis().SetLabelPosition(TYAxisLabelPosition::yalpNone);
  c.Margin().SetLeft(20);
  for (TAudioChartAxis* axis :
       {static_cast<TAudioChartAxis*>(&c.XAxis()), static_cast<TAudioChartAxis*>(&c.YAxis())}) {
    axis->SetAlphaLight(0);
    axis->SetAlphaDark(0);
  }
}

TEST(Labels, TimeAxisZeroToEightKilosamples) {
  TAudioChart c;
  LabelChart(c);
  c.XAxis().SetAutoGranularity(false);
  c.XAxis().SetTimeGranularity(800);
  c.PaintBuffer();
  TBitmap32 measure;
  measure.SetFont(c.Font());
  const auto runs = InkRuns(c.Buffer(), c.PlotBottom(), c.Height(), kBlack);
  const std::vector<std::string> texts = {"0 ",    "800 ",  "1.6k ", "2.4k ", "3.2k ", "4k ",
                                          "4.8k ", "5.6k ", "6.4k ", "7.2k ", "8k "};
  ASSERT_EQ(runs.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    ExpectLabelAt(measure, runs[i], c.PlotLeft() + c.PlotWidth() * (i * 800 / 8192.0), texts[i],
                  c.Width());
}

// The last label of 0 ... 8010 ("8k " at 8000, a column from the plot's
// right edge) would stick out of the image: it is moved inside, whole.
TEST(Labels, TheLastTimeLabelStaysWhole) {
  TAudioChart c;
  LabelChart(c);
  c.XAxis().SetAutoGranularity(false);
  c.XAxis().SetTimeRange(0, 8010);
  c.XAxis().SetTimeGranularity(800);
  c.PaintBuffer();
  TBitmap32 measure;
  measure.SetFont(c.Font());
  const double centre = c.PlotLeft() + c.PlotWidth() * (8000 / 8010.0);
  ASSERT_GT(centre - measure.TextWidth("8k ") / 2.0 + measure.TextWidth("8k"), c.Width())
      << "its ink would stick out";
  const auto runs = InkRuns(c.Buffer(), c.PlotBottom(), c.Height(), kBlack);
  ASSERT_EQ(runs.size(), 11u);
  ExpectLabelAt(measure, runs.back(), centre, "8k ", c.Width());
}

TEST(Labels, ThousandsAndMillionsOnTheTimeAxis) {
  const struct {
    TFrame Lower, Upper, Step;
    const char* First;
  } cases[] = {
      {900, 1400, 1000, "1000 "}, {900, 1400, 1001, "1.001k "}, {1900000, 2400000, 1000000, "2M "}};
  for (const auto& v : cases) {
    TAudioChart c;
    LabelChart(c);
    c.XAxis().SetAutoGranularity(false);
    c.XAxis().SetMaximumTimeLimit(false);
    c.XAxis().SetTimeRange(v.Lower, v.Upper);
    c.XAxis().SetTimeGranularity(v.Step);
    c.PaintBuffer();
    TBitmap32 measure;
    measure.SetFont(c.Font());
    const auto runs = InkRuns(c.Buffer(), c.PlotBottom(), c.Height(), kBlack);
    // One multiple of the step in view, a fifth of the way in.
    ASSERT_EQ(runs.size(), 1u) << v.First;
    ExpectLabelAt(measure, runs[0], c.PlotLeft() + 0.2 * c.PlotWidth(), v.First, c.Width());
  }
}

TEST(Labels, LogarithmicAxisWithDarkDecades) {
  TAudioChart c;
  LabelChart(c);
  c.XAxis().SetAlphaLight(64);
  c.XAxis().SetAlphaDark(128);
  c.SetDomainType(TDomainType::dtFrequencyDomain);
  c.PaintBuffer();
  TBitmap32& b = c.Buffer();
  const TAudioChartXAxis& x = c.XAxis();
  auto column = [&](double f) {
    return static_cast<int>(std::nearbyint(
        x.FrequencyToPosition(static_cast<float>(f)) * c.PlotWidth() + c.PlotLeft()));
  };
  const int row = c.PlotTop() + 5;
  for (double f : {100.0, 1000.0, 10000.0})
    EXPECT_EQ(b.Pixel(column(f), row), kDarkOnBlack) << f;
  for (double f : {20.0, 50.0, 200.0, 900.0, 2000.0, 9000.0})
    EXPECT_EQ(b.Pixel(column(f), row), kLightOnBlack) << f;
  EXPECT_EQ(b.Pixel(column(100) + 2, row), kBlack);

  TBitmap32 measure;
  measure.SetFont(c.Font());
  const auto runs = InkRuns(b, c.PlotBottom(), c.Height(), kBlack);
  const std::vector<std::pair<double, std::string>> labels = {
      {20, "20Hz"},   {50, "50Hz"},   {100, "100Hz"}, {200, "200Hz"},  {500, "500Hz"},
      {1000, "1kHz"}, {2000, "2kHz"}, {5000, "5kHz"}, {10000, "10kHz"}};
  ASSERT_EQ(runs.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i)
    ExpectLabelAt(measure, runs[i],
                  x.FrequencyToPosition(static_cast<float>(labels[i].first)) * c.PlotWidth() +
                      c.PlotLeft(),
                  labels[i].second, c.Width());
}

TEST(Labels, ValueAxisRightAlignedWithAZero) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.SetColor(0x000000);
  TFont font = c.Font();
  font.Color = 0xFFFFFF;
  c.SetFont(font);
  c.YAxis().SetAutoGranularity(true);
  c.Resize(443, 208);
  for (TAudioChartAxis* axis :
       {static_cast<TAudioChartAxis*>(&c.XAxis()), static_cast<TAudioChartAxis*>(&c.YAxis())}) {
    axis->SetAlphaLight(0);
    axis->SetAlphaDark(0);
  }
  c.XAxis().SetLabelPosition(TXAxisLabelPosition::xalpNone);
  c.PaintBuffer();
  // Every label ends at the plot's left edge; nothing is drawn right of it.
  TBitmap32& b = c.Buffer();
  for (int y = 0; y < b.Height(); ++y)
    for (int xx = c.PlotLeft(); xx < b.Width(); ++xx)
      ASSERT_EQ(b.Pixel(xx, y), kBlack) << xx << "," << y;
  // Eleven labels (+1 ... -1 by 0.2) in eleven bands of rows.
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < b.Height(); ++y) {
    bool ink = false;
    for (int xx = 0; xx < c.PlotLeft(); ++xx)
      ink = ink || b.Pixel(xx, y) != kBlack;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  EXPECT_EQ(bands, 11);
}

// Rows of ink in the columns Left ... Right - 1, grouped where they touch.
std::vector<std::pair<int, int>> InkBands(TBitmap32& B, int Left, int Right, TColor32 Background) {
  std::vector<std::pair<int, int>> bands;
  int last = -100;
  for (int y = 0; y < B.Height(); ++y) {
    bool ink = false;
    for (int x = Left; x < Right && !ink; ++x)
      ink = B.Pixel(x, y) != Background;
    if (!ink) continue;
    if (y - last > 1)
      bands.push_back({y, y});
    else
      bands.back().second = y;
    last = y;
  }
  return bands;
}

// The top value's label ("+1", a row below the top edge of -1.01 ... 1.01)
// would reach above the image: it is moved down, whole, as tall as the
// label of a value inside.
TEST(Labels, TheTopValueLabelStaysWhole) {
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.SetColor(0x000000);
  TFont font = c.Font();
  font.Color = 0xFFFFFF;
  c.SetFont(font);
  for (TAudioChartAxis* axis :
       {static_cast<TAudioChartAxis*>(&c.XAxis()), static_cast<TAudioChartAxis*>(&c.YAxis())}) {
    axis->SetAlphaLight(0);
    axis->SetAlphaDark(0);
  }
  c.XAxis().SetLabelPosition(TXAxisLabelPosition::xalpNone);
  c.YAxis().SetValueGranularity(0.2);
  c.YAxis().SetValueRange(-1.01, 1.01);
  c.PaintBuffer();
  ASSERT_LT(
      c.PlotTop() + 0.01 / 2.02 * c.PlotHeight() - 0.55 * c.BackgroundImage().TextHeight("+1"), -2)
      << "the label's place reaches above the image";
  const auto bands = InkBands(c.Buffer(), 0, c.PlotLeft(), kBlack);
  ASSERT_EQ(bands.size(), 11u);
  // "+1" and "+0.8" have the same glyph rows (a plus, digits).
  EXPECT_EQ(bands[0].second - bands[0].first, bands[1].second - bands[1].first);
}

// Curves end at the plot's edges: values off the scale (beyond +-1 in the
// time view, zeros in the power view at -400 dB, -300 dB in the magnitude
// view) never draw over the strips that hold the axis labels.
TEST(Clipping, CurvesStayInsideThePlot) {
  const struct {
    const char* Name;
    TDomainType Domain;
    bool Power;
    TDrawingStyle Style;
  } cases[] = {
      {"time, complete", TDomainType::dtTimeDomain, false, TDrawingStyle::dsComplete},
      {"time, fast", TDomainType::dtTimeDomain, false, TDrawingStyle::dsFast},
      {"power, complete", TDomainType::dtTimeDomain, true, TDrawingStyle::dsComplete},
      {"power, fast", TDomainType::dtTimeDomain, true, TDrawingStyle::dsFast},
      {"magnitude, complete", TDomainType::dtFrequencyDomain, false, TDrawingStyle::dsComplete},
      {"magnitude, fast", TDomainType::dtFrequencyDomain, false, TDrawingStyle::dsFast},
  };
  for (const auto& v : cases) {
    TTimeDomain time;
    TTimeDomainChannel& t = time.Channels().Add();
    t.SetColor(0xFFFFFF);
    time.SetMaximumTime(4096);
    // Far beyond the range, up and down, and silence.
    for (int i = 0; i < 4096; ++i)
      t.ChannelData[i] = i < 1000 ? 5.0f * (i % 2 ? 1 : -1) : i < 2000 ? 0.0f : 0.5f;
    TFrequencyDomain frequency;
    TFrequencyDomainChannel& f = frequency.Channels().Add();
    f.SetColor(0xFFFFFF);
    frequency.SetFFTSize(4096);
    for (std::size_t k = 0; k < f.Magnitude.size(); ++k)
      f.Magnitude[k] = k % 3 == 0 ? -300.0 : k % 3 == 1 ? 40.0 : -20.0;

    TAudioChart c;
    ConfigureForCurves(c, 300, 200);
    c.Margin().SetLeft(30);
    c.Margin().SetBottom(25);
    c.Margin().SetTop(10);
    c.Margin().SetRight(15);
    c.SetTimeDomain(&time);
    c.SetFrequencyDomain(&frequency);
    c.SetDrawingStyle(v.Style);
    c.SetDomainType(v.Domain);
    if (v.Power) c.SetTimeDomainType(TTimeDomainType::tdtPower);
    c.PaintBuffer();
    ASSERT_EQ(c.PlotLeft(), 32) << v.Name;
    TBitmap32& b = c.Buffer();
    int inside = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const bool plot =
            x >= c.PlotLeft() && x <= c.PlotRight() && y >= c.PlotTop() && y < c.PlotBottom();
        if (plot)
          inside += b.Pixel(x, y) != kBlack;
        else
          ASSERT_EQ(b.Pixel(x, y), kBlack) << v.Name << " at " << x << "," << y;
      }
    EXPECT_GT(inside, 100) << v.Name << ": the curve is drawn inside";
  }
}

// A chart of one white channel on black, the plot 2 ... Width and 0 ... Height.
struct CurveChart {
  TTimeDomain Time;
  TAudioChart Chart;
  CurveChart(int32_t Width, int32_t Height, uint32_t Samples) {
    TTimeDomainChannel& ch = Time.Channels().Add();
    ch.SetColor(0xFFFFFF);
    ch.SetAlpha(255);
    Time.SetMaximumTime(Samples);
    ConfigureForCurves(Chart, Width, Height);
    Chart.SetTimeDomain(&Time);
    Chart.YAxis().SetValueRange(-1, 1);
  }
  float* Data() { return Time.Channels().Items(0).ChannelData.data(); }
  TBitmap32& Buffer() { return Chart.Buffer(); }
  std::vector<int> LitRows(int X) {
    std::vector<int> rows;
    for (int y = 0; y < Buffer().Height(); ++y)
      if (Buffer().Pixel(X, y) != kBlack) rows.push_back(y);
    return rows;
  }
};

TEST(FastTime, TenSamplesPerColumnMakeOneMinMaxSpanEach) {
  CurveChart t(102, 101, 2000); // plot 100 x 101
  for (uint32_t k = 0; k < 2000; ++k)
    t.Data()[k] = static_cast<float>(0.9 * std::sin(k * 0.37) * std::cos(k * 0.011));
  t.Chart.XAxis().SetTimeRange(0, 1000);
  t.Chart.PaintBuffer();
  const TPlotGeometry g = t.Chart.Geometry();
  ASSERT_EQ(g.PlotWidth, 100);
  // Column c (1 ... 99) at x = 2 + c - 1 covers samples 10(c-1) ... 10c:
  // rows below the maximum's down to the minimum's, all in the curve colour.
  for (int c = 1; c < 100; ++c) {
    float high = -2, low = 2;
    for (int k = 10 * (c - 1); k <= 10 * c; ++k) {
      high = std::max(high, t.Data()[k]);
      low = std::min(low, t.Data()[k]);
    }
    const int top = static_cast<int>(std::nearbyint(g.ZeroRow() - high * g.PixelsPerUnit));
    const int bottom = static_cast<int>(std::nearbyint(g.ZeroRow() - low * g.PixelsPerUnit));
    std::vector<int> expected;
    for (int y = top == bottom ? top : top + 1; y <= bottom; ++y)
      expected.push_back(y);
    EXPECT_EQ(t.LitRows(1 + c), expected) << "column " << c;
    for (int y : expected)
      ASSERT_EQ(t.Buffer().Pixel(1 + c, y), kWhite);
  }
  EXPECT_TRUE(t.LitRows(101).empty()) << "the last column has no span";
}

TEST(FastTime, OneSamplePerColumnIsAContinuousStair) {
  CurveChart t(202, 101, 400); // plot 200 wide: one sample per column
  for (uint32_t k = 0; k < 400; ++k)
    t.Data()[k] = static_cast<float>(0.9 * std::sin(k * 0.05));
  t.Chart.XAxis().SetTimeRange(0, 200);
  t.Chart.PaintBuffer();
  for (int x = 2; x < 2 + 198; ++x) {
    const auto here = t.LitRows(x), next = t.LitRows(x + 1);
    ASSERT_FALSE(here.empty()) << x;
    ASSERT_FALSE(next.empty()) << x + 1;
    // Neighbouring columns touch: no gap between their rows.
    EXPECT_LE(std::max(here.front(), next.front()), std::min(here.back(), next.back()) + 1) << x;
  }
}

TEST(FastTime, ActiveChannelInTheActiveColourOnlyInDsFast) {
  CurveChart t(102, 101, 200);
  std::fill_n(t.Data(), 200, 0.5f);
  t.Chart.XAxis().SetTimeRange(0, 1000);
  t.Chart.SetActiveChannel(0);
  t.Chart.SetActiveChannelColor(0x0000FF); // red
  t.Chart.PaintBuffer();
  const int row = t.LitRows(10).at(0);
  EXPECT_EQ(t.Buffer().Pixel(10, row), 0xFFFF0000u);
  t.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  t.Chart.PaintBuffer();
  const TColor32 p = t.Buffer().Pixel(10, row);
  EXPECT_NE(p, kBlack);
  EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF) << "complete curves keep the channel's own (white) colour";
}

TEST(CompleteTime, ReconstructionAndSampleSquaresOnlyAboveTwoPixelsPerSample) {
  const struct {
    int PixelsPerSample;
    int HalfSize; // 0: no squares
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {10, 2}, {100, 3}};
  for (const auto& v : cases) {
    const uint32_t samples = 300 / v.PixelsPerSample;
    CurveChart t(12 + 300, 100, 1000); // 0.5 on row 25 exactly
    t.Chart.Margin().SetLeft(10);      // the first square is cut at the plot's left edge
    t.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
    std::fill_n(t.Data(), 1000, 0.5f);
    t.Chart.XAxis().SetTimeRange(100, 100 + samples);
    t.Chart.PaintBuffer();
    const TPlotGeometry g = t.Chart.Geometry();
    const int cy = static_cast<int>(std::nearbyint(g.ValueToY(0.5)));
    // The squares: Round(log10 b - 0.4) + 1 pixels either side of each
    // sample, covering columns cx - w ... cx + w - 1; opaque in an opaque
    // colour, where an anti-aliased line rarely is.
    int squarePixels = 0;
    for (int x = 0; x < t.Buffer().Width(); ++x)
      for (int y = 0; y < cy - 1; ++y)
        squarePixels += t.Buffer().Pixel(x, y) == kWhite;
    const int w = v.HalfSize;
    // Each square's w - 1 rows above cy - 1, 2w wide; the first loses its w
    // columns left of the plot.
    EXPECT_EQ(squarePixels, (static_cast<int>(samples) * 2 - 1) * w * std::max(w - 1, 0))
        << v.PixelsPerSample << " pixels per sample";
    for (uint32_t k = 100; k < 100 + samples && w > 0; ++k) {
      const int cx = 12 + static_cast<int>((k - 100) * v.PixelsPerSample);
      if (k == 100) {
        EXPECT_NE(t.Buffer().Pixel(cx - 1, cy - w), kWhite) << "left of the plot";
        EXPECT_EQ(t.Buffer().Pixel(cx, cy - w), kWhite) << k;
        continue;
      }
      EXPECT_EQ(t.Buffer().Pixel(cx - w, cy - w), kWhite) << k;
      EXPECT_EQ(t.Buffer().Pixel(cx + w - 1, cy - 1), kWhite) << k;
      EXPECT_NE(t.Buffer().Pixel(cx - w, cy - w - 1), kWhite) << k;
    }
    // Up to 2 pixels per sample a straight polyline: constant data lights
    // its own row only.
    if (w == 0) {
      EXPECT_TRUE(t.LitRows(100).size() == 1 && t.LitRows(100)[0] == cy);
    }
  }
}

TEST(CompleteTime, NothingWhenTheViewStartsBeyondTheData) {
  CurveChart t(102, 101, 500);
  std::fill_n(t.Data(), 500, 0.5f);
  t.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  t.Chart.XAxis().SetTimeRange(500, 600);
  t.Chart.PaintBuffer();
  for (int x = 0; x < 102; ++x)
    ASSERT_TRUE(t.LitRows(x).empty()) << x;
  t.Chart.SetDrawingStyle(TDrawingStyle::dsFast);
  t.Chart.PaintBuffer();
  for (int x = 0; x < 102; ++x)
    ASSERT_TRUE(t.LitRows(x).empty()) << x;
}

TEST(CompleteTime, ManySamplesPerColumnStillShowTheirExtremes) {
  // 1000 samples per column: one spike per column must show, top and bottom.
  CurveChart t(2 + 50, 101, 50000);
  for (uint32_t k = 0; k < 50000; ++k)
    t.Data()[k] = (k % 1000 == 500) ? 0.9f : ((k % 1000 == 700) ? -0.9f : 0.0f);
  t.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  t.Chart.XAxis().SetTimeRange(0, 50000);
  t.Chart.PaintBuffer();
  const TPlotGeometry g = t.Chart.Geometry();
  const int top = static_cast<int>(std::nearbyint(g.ValueToY(0.9)));
  const int bottom = static_cast<int>(std::nearbyint(g.ValueToY(-0.9)));
  for (int x = 3; x < 2 + 49; ++x) {
    const auto rows = t.LitRows(x);
    ASSERT_FALSE(rows.empty()) << x;
    EXPECT_LE(rows.front(), top + 1) << x;
    EXPECT_GE(rows.back(), bottom - 1) << x;
  }
}

TEST(Blending, HalfAlphaLeavesAFadingTraceOfThePreviousFrame) {
  CurveChart t(102, 101, 1000);
  t.Chart.XAxis().SetTimeRange(0, 1000);
  std::fill_n(t.Data(), 1000, 0.5f);
  t.Chart.PaintBuffer();
  const int upper = t.LitRows(50).at(0);
  std::fill_n(t.Data(), 1000, -0.5f);

  t.Chart.SetBlend(true);
  t.Chart.SetBlendAlpha(128);
  t.Chart.PaintBuffer();
  const auto rows = t.LitRows(50);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], upper);
  // Black at 128/255 over white: 255 x 127 / 255 rounds to 127.
  EXPECT_EQ(t.Buffer().Pixel(50, upper), 0xFF7F7F7Fu);
  EXPECT_EQ(t.Buffer().Pixel(50, rows[1]), kWhite);
  t.Chart.PaintBuffer();
  EXPECT_EQ(t.Buffer().Pixel(50, upper), 0xFF3F3F3Fu); // 127 x 127 / 255 = 63.3

  t.Chart.SetBlend(false);
  t.Chart.PaintBuffer();
  EXPECT_EQ(t.LitRows(50).size(), 1u) << "without Blend each frame starts from the background";
}

TEST(Markers, TimeMarkersAndTheRangeBar) {
  CurveChart t(102, 50, 1000);
  t.Chart.SetDrawingStyle(TDrawingStyle::dsNone);
  t.Chart.XAxis().SetTimeRange(0, 1000); // 0.1 pixels per sample
  TAudioChartXAxisMarker& m = t.Chart.XAxis().Marker();
  m.SetValueTimeA(205); // column Round(20.5 + 2 - 0.5) = 22
  m.SetValueTimeB(600); // column Round(60 + 1.5) = 62 (ties to even)
  m.SetRangeBarColor(0xFFFFFF);
  m.SetRangeBarAlpha(128);
  m.SetVisible(true);
  t.Chart.PaintBuffer();
  TBitmap32& b = t.Buffer();
  // A red over the bar's half white, B yellow; the bar spans columns
  // 2 + Round(20.5 - 0.5) ... 2 + Round(60 - 0.5) - 1 = 22 ... 61.
  EXPECT_EQ(b.Pixel(22, 10), BlendReg(0x80FFFFFF, 0xFFFF0000));
  EXPECT_EQ(b.Pixel(62, 10), 0xFFFFFF00u);
  EXPECT_EQ(b.Pixel(40, 10), 0xFF808080u);
  EXPECT_EQ(b.Pixel(61, 10), 0xFF808080u);
  EXPECT_EQ(b.Pixel(21, 10), kBlack);
  EXPECT_EQ(b.Pixel(63, 10), kBlack);
  // Lines run from the plot's top to its bottom row.
  EXPECT_EQ(b.Pixel(62, 0), 0xFFFFFF00u);
  EXPECT_EQ(b.Pixel(62, 49), 0xFFFFFF00u);
  // A marker outside the view is not drawn.
  m.SetRangeBarVisible(false);
  t.Chart.XAxis().SetTimeRange(0, 500);
  t.Chart.PaintBuffer();
  EXPECT_EQ(b.Pixel(42, 10), 0xFFFF0000u); // A: Round(41 + 2 - 0.5), ties to even
  for (int x = 0; x < 102; ++x)
    if (x != 42) {
      ASSERT_EQ(b.Pixel(x, 10), kBlack) << x;
    }
}

TEST(Gesture, FeedbackOnlyBeyondFivePixelsOfVerticalMovement) {
  TAudioChart c;
  ConfigureForCurves(c, 300, 200);
  c.SetMouseState(TChartMouseState::cmsZoom);
  c.SetZoomStart({100, 100});
  c.SetZoomCurrent({100, 100}); // a plain click
  c.PaintBuffer();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      ASSERT_EQ(c.Buffer().Pixel(x, y), kBlack);

  // Six pixels up and to the right: "Reset Y-Axis" at 12 points (16 pixels)
  // with its lower-left corner at the start.
  c.SetZoomCurrent({106, 94});
  c.PaintBuffer();
  EXPECT_EQ(c.Buffer().Font().Name, "Arial");
  EXPECT_EQ(c.Buffer().Font().Size(), 12);
  TBitmap32 measure;
  measure.SetFont(c.Buffer().Font());
  const int width = measure.TextWidth("Reset Y-Axis"), height = measure.TextHeight("Reset Y-Axis");
  int left = 300, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (c.Buffer().Pixel(x, y) != kBlack) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(left, 100, 2);
  EXPECT_NEAR(right - left + 1, width, 3);
  EXPECT_GE(top, 100 - height);
  EXPECT_LT(bottom, 100);
  EXPECT_GT(bottom - top, 8) << "12-point capitals";

  // Down and to the right: the zoom rectangle, right and bottom exclusive.
  c.SetZoomCurrent({150, 130});
  c.PaintBuffer();
  EXPECT_EQ(c.Buffer().Pixel(100, 100), kWhite);
  EXPECT_EQ(c.Buffer().Pixel(149, 129), kWhite);
  EXPECT_EQ(c.Buffer().Pixel(150, 129), kBlack);
  EXPECT_EQ(c.Buffer().Pixel(120, 115), kBlack);
  c.SetMouseState(TChartMouseState::cmsNone);
  c.PaintBuffer();
  EXPECT_EQ(c.Buffer().Pixel(100, 100), kBlack);
}

TEST(Paint, OnPaintDrawsLastOnTheFinishedBuffer) {
  CurveChart t(102, 101, 1000);
  std::fill_n(t.Data(), 1000, 0.0f);
  t.Chart.XAxis().SetTimeRange(0, 1000);
  TColor32 seen = 0;
  t.Chart.OnPaint = [&](TAudioChart& Sender, TBitmap32& Buffer) {
    EXPECT_EQ(&Sender, &t.Chart);
    seen = Buffer.Pixel(50, t.LitRows(50).at(0));
    Buffer.SetPixelT(0, 0, 0xFF00FF00);
  };
  t.Chart.PaintBuffer();
  EXPECT_EQ(seen, kWhite) << "the curves were there already";
  EXPECT_EQ(t.Buffer().Pixel(0, 0), 0xFF00FF00u);
}

// A frequency chart of one white channel: constant magnitude and a spectrum
// of FFTSize values.
struct SpectrumChart {
  TFrequencyDomain Frequency;
  TAudioChart Chart;
  SpectrumChart(uint32_t FFTSize, double Level) {
    TFrequencyDomainChannel& ch = Frequency.Channels().Add();
    ch.SetColor(0xFFFFFF);
    ch.SetAlpha(255);
    Frequency.SetFFTSize(FFTSize);
    std::fill(ch.Magnitude.begin(), ch.Magnitude.end(), Level);
    ConfigureForCurves(Chart, 402, 154);
    Chart.SetFrequencyDomain(&Frequency);
    Chart.SetDomainType(TDomainType::dtFrequencyDomain); // -144 ... 10 dB: a row per dB
  }
};

TEST(Frequency, ConstantMagnitudeIsOneRowInBothStyles) {
  for (TDrawingStyle style : {TDrawingStyle::dsComplete, TDrawingStyle::dsFast}) {
    SpectrumChart s(4096, -20);
    s.Chart.SetDrawingStyle(style);
    s.Chart.PaintBuffer();
    TBitmap32& b = s.Chart.Buffer();
    const int row = 30; // 10 dB - (-20 dB) below the top
    int lit = 0;
    for (int x = 0; x < b.Width(); ++x) {
      EXPECT_EQ(b.Pixel(x, row - 1), kBlack) << x;
      EXPECT_EQ(b.Pixel(x, row + 1), kBlack) << x;
      lit += b.Pixel(x, row) != kBlack;
    }
    // From the first bin above 20 Hz to the last below 20 kHz.
    EXPECT_GT(lit, 390) << static_cast<int>(style);
  }
}

TEST(Frequency, NoContainerOrTimeMagnitudeWithoutTimeDataDrawNothing) {
  SpectrumChart s(1024, -20);
  s.Chart.SetFrequencyDomainType(TFrequencyDomainType::fdtTimeMag);
  s.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  s.Chart.PaintBuffer();
  s.Chart.SetFrequencyDomain(nullptr);
  s.Chart.SetFrequencyDomainType(TFrequencyDomainType::fdtMagnitude);
  s.Chart.PaintBuffer();
  for (int y = 0; y < s.Chart.Height(); ++y)
    for (int x = 0; x < s.Chart.Width(); ++x)
      ASSERT_EQ(s.Chart.Buffer().Pixel(x, y), kBlack);
}

TEST(Frequency, TimeMagnitudeOfASineRisesAtItsFrequency) {
  SpectrumChart s(1024, -20);
  TTimeDomain time;
  TTimeDomainChannel& ch = time.Channels().Add();
  ch.SetColor(0xFFFFFF);
  ch.SetAlpha(255);
  time.SetMaximumTime(2048);
  for (uint32_t k = 0; k < 2048; ++k)
    ch.ChannelData[k] =
        static_cast<float>(0.0005 * std::sin(2 * std::numbers::pi * 1000 * k / 44100.0));
  s.Chart.SetTimeDomain(&time);
  s.Chart.XAxis().SetMaximumTimeLimit(false);
  s.Chart.XAxis().SetTimeRange(0, 2048);
  s.Chart.SetFrequencyDomainType(TFrequencyDomainType::fdtTimeMag);
  s.Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  s.Chart.PaintBuffer();
  // The topmost ink lies in the column of 1 kHz.
  TBitmap32& b = s.Chart.Buffer();
  int bestColumn = -1, bestRow = 1000;
  for (int x = 0; x < b.Width(); ++x)
    for (int y = 0; y < b.Height(); ++y)
      if (b.Pixel(x, y) != kBlack) {
        if (y < bestRow) {
          bestRow = y;
          bestColumn = x;
        }
        break;
      }
  const double expected =
      s.Chart.XAxis().FrequencyToPosition(1000) * s.Chart.PlotWidth() + s.Chart.PlotLeft();
  EXPECT_NEAR(bestColumn, expected, 2);
}

} // namespace
