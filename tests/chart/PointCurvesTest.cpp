// Curves given as points, and the legend, probed pixel by pixel on a bare
// bitmap: where a point lands on each axis, that nothing leaves the plot
// rectangle, how a point that is not finite breaks a curve, the dash
// patterns, and the corner the legend picks.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/Bitmap32.h"
#include "chart/ChartLegend.h"
#include "chart/PointCurves.h"

namespace {
constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kRed = 0xFFFF0000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A black 200 x 120 bitmap with a plot at (20, 10) of 160 x 100 showing
// -10 ... 10, samples 0 ... 160 and 20 Hz ... 20 kHz.
struct TCanvas {
  TBitmap32 Bitmap;
  TPlotGeometry G = TPlotGeometry::Make(20, 10, 160, 100, -10, 10, 0, 160);
  TCanvas() {
    Bitmap.SetSize(200, 120);
    Bitmap.Clear(kBlack);
  }
  bool Ink(int X, int Y) const { return Bitmap.Pixel(X, Y) != kBlack; }
  void Draw(TPointAxis Axis, std::vector<double> X, std::vector<double> V,
            TLineStyle Style = TLineStyle::lsSolid) {
    DrawPointCurve(Bitmap, G, Axis, TPointCurve{X, V, kRed, Style});
  }
  // Ink outside the plot rectangle (its right and bottom edges excluded).
  int InkOutside() const {
    int count = 0;
    for (int y = 0; y < Bitmap.Height(); ++y)
      for (int x = 0; x < Bitmap.Width(); ++x)
        if ((x < G.PlotLeft || x >= G.PlotRight || y < G.PlotTop || y >= G.PlotBottom) && Ink(x, y))
          ++count;
    return count;
  }
  // Runs of ink along row Y: their first and last columns.
  std::vector<std::pair<int, int>> Runs(int Y) const {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < Bitmap.Width(); ++x) {
      if (!Ink(x, Y)) continue;
      if (runs.empty() || runs.back().second != x - 1)
        runs.push_back({x, x});
      else
        runs.back().second = x;
    }
    return runs;
  }
};

// The row of value 0 is 10 + (10 - 0) x 100 / 20 = 60; sample s is column
// 20 + s; f is column 20 + 160 x log(f / 20) / log(1000). (The plot's own
// edges are half a pixel outside what a curve may touch.)
TEST(PointCurves, PointsLandWhereTheAxesPutThem) {
  const struct {
    TPointAxis Axis;
    double X;
    int Column;
  } cases[] = {
      {TPointAxis::paTime, 1, 21},
      {TPointAxis::paTime, 40, 60},
      {TPointAxis::paTime, 99.6, 120}, // fractional samples round to the nearest column
      {TPointAxis::paFrequency, 20 * std::pow(1000.0, 2.0 / 160), 22},
      {TPointAxis::paFrequency, 632.456, 100}, // the geometric mean: the middle
      {TPointAxis::paFrequency, 2000, 127},    // 20 + 160 x 2/3 = 126.7
  };
  for (const auto& c : cases) {
    TCanvas canvas;
    // A vertical line from -4 (row 80) to 4 (row 40) at X.
    canvas.Draw(c.Axis, {c.X, c.X}, {-4, 4});
    const int middle = 60;
    std::vector<int> columns;
    for (int x = 0; x < 200; ++x)
      if (canvas.Ink(x, middle)) columns.push_back(x);
    ASSERT_FALSE(columns.empty()) << c.X;
    EXPECT_LE(std::abs(columns.front() - c.Column), 1) << c.X;
    EXPECT_LE(columns.back() - columns.front(), 1) << c.X;
    EXPECT_TRUE(canvas.Ink(columns.front(), 41) || canvas.Ink(columns.back(), 41)) << c.X;
    EXPECT_FALSE(canvas.Ink(columns.front(), 30)) << c.X;
  }
}

// Whatever the points, nothing is drawn outside the plot: curves that leave
// it on every side, far-off values, frequencies below and above the axis,
// 0 Hz and negative ones.
TEST(PointCurves, NothingLeavesThePlotRectangle) {
  const struct {
    const char* Name;
    TPointAxis Axis;
    std::vector<double> X, V;
  } cases[] = {
      {"through every edge", TPointAxis::paTime, {-50, 80, 250, 80, -50}, {0, 15, 0, -15, 0}},
      {"far off", TPointAxis::paTime, {10, 20, 30, 40}, {1e9, -1e9, 1e300, -1e300}},
      {"below and above the frequencies",
       TPointAxis::paFrequency,
       {1, 10, 100, 1e4, 1e5, 1e6},
       {0, 5, -5, 5, -5, 0}},
      {"no place on a logarithmic axis",
       TPointAxis::paFrequency,
       {-100, 0, 100, 1000},
       {0, 0, 0, 0}},
      {"along the edges", TPointAxis::paTime, {1, 159, 159, 1, 1}, {9.8, 9.8, -9.8, -9.8, 9.8}},
  };
  for (const auto& c : cases) {
    for (const TLineStyle style : {TLineStyle::lsSolid, TLineStyle::lsDashed}) {
      TCanvas canvas;
      canvas.Draw(c.Axis, c.X, c.V, style);
      EXPECT_EQ(canvas.InkOutside(), 0) << c.Name;
      int inside = 0;
      for (int y = canvas.G.PlotTop; y < canvas.G.PlotBottom; ++y)
        for (int x = canvas.G.PlotLeft; x < canvas.G.PlotRight; ++x)
          inside += canvas.Ink(x, y);
      EXPECT_GT(inside, 10) << c.Name << ": the part inside is drawn";
    }
  }
}

// A value that is not finite breaks the curve: no segment bridges it.
TEST(PointCurves, APointThatIsNotFiniteBreaksTheCurve) {
  for (const double gap : {kNaN, -HUGE_VAL, HUGE_VAL}) {
    TCanvas canvas;
    canvas.Draw(TPointAxis::paTime, {0, 40, 80, 120, 160}, {0, 0, gap, 0, 0});
    // Row 60 is inked from column 20 to 60 and from 140 to 179.
    const auto runs = canvas.Runs(60);
    ASSERT_EQ(runs.size(), 2u) << gap;
    EXPECT_NEAR(runs[0].first, 20, 1);
    EXPECT_NEAR(runs[0].second, 60, 1);
    EXPECT_NEAR(runs[1].first, 140, 1);
    EXPECT_NEAR(runs[1].second, 179, 1);
  }
}

// Along a horizontal line: solid is one run, dashes 8 on and 5 off, dots 2
// on and 3 off (a pixel either way where a dash ends between columns).
TEST(PointCurves, DashPatterns) {
  const struct {
    TLineStyle Style;
    int On, Off;
  } cases[] = {
      {TLineStyle::lsSolid, 160, 0}, {TLineStyle::lsDashed, 8, 5}, {TLineStyle::lsDotted, 2, 3}};
  for (const auto& c : cases) {
    TCanvas canvas;
    canvas.Draw(TPointAxis::paTime, {0, 160}, {0, 0}, c.Style);
    const auto runs = canvas.Runs(60);
    ASSERT_FALSE(runs.empty());
    if (c.Off == 0) {
      ASSERT_EQ(runs.size(), 1u);
      // Half a pixel in from the plot's edges.
      EXPECT_NEAR(runs[0].first, 20, 1);
      EXPECT_NEAR(runs[0].second, 179, 1);
      continue;
    }
    EXPECT_NEAR(static_cast<double>(runs.size()), 160.0 / (c.On + c.Off), 1.5);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
      EXPECT_NEAR(runs[i].second - runs[i].first + 1, c.On, 1.01);
      EXPECT_NEAR(runs[i + 1].first - runs[i].first, c.On + c.Off, 1.01);
    }
  }
}

// The legend goes where the ink is least: the first corner, in the order
// top right, top left, bottom right, bottom left, that the curves leave free.
TEST(Legend, GoesIntoTheEmptiestCorner) {
  enum TCorner { kTopRight, kTopLeft, kBottomRight, kBottomLeft };
  const struct {
    std::vector<TCorner> Inked;
    TCorner Expected;
  } cases[] = {
      {{}, kTopRight},
      {{kTopRight}, kTopLeft},
      {{kTopRight, kTopLeft}, kBottomRight},
      {{kTopRight, kTopLeft, kBottomRight}, kBottomLeft},
      {{kTopLeft, kBottomLeft}, kTopRight},
  };
  for (const auto& c : cases) {
    TBitmap32 bitmap, background;
    bitmap.SetSize(400, 300);
    bitmap.Clear(kBlack);
    background.SetSize(400, 300);
    background.Clear(kBlack);
    const TPlotGeometry g = TPlotGeometry::Make(10, 10, 380, 280, -1, 1, 0, 380);
    // Ink over a 150 x 100 block in each inked corner of the plot.
    for (const TCorner corner : c.Inked) {
      const bool right = corner == kTopRight || corner == kBottomRight;
      const bool top = corner == kTopRight || corner == kTopLeft;
      const int x = right ? 390 - 150 : 10, y = top ? 10 : 290 - 100;
      bitmap.FillRectS(x, y, x + 150, y + 100, kRed);
    }
    TFont font;
    font.Height = 12;
    bitmap.SetFont(font);
    const std::vector<TLegendEntry> entries{{"first.wav", kRed, TLineStyle::lsSolid},
                                            {"second.wav", 0xFF0000FF, TLineStyle::lsDashed}};
    const TLegendBox size = LegendSize(bitmap, entries);
    ASSERT_LT(size.Right, 150);
    ASSERT_LT(size.Bottom, 100);
    const TLegendBox box = DrawLegend(bitmap, background, g, entries, TLegendLook{});
    const bool right = c.Expected == kTopRight || c.Expected == kBottomRight;
    const bool top = c.Expected == kTopRight || c.Expected == kTopLeft;
    // Four pixels in from the plot's edges.
    EXPECT_EQ(box.Left, right ? 390 - 4 - size.Right : 14) << c.Expected;
    EXPECT_EQ(box.Top, top ? 14 : 290 - 4 - size.Bottom) << c.Expected;
    EXPECT_EQ(box.Right - box.Left, size.Right);
    EXPECT_EQ(box.Bottom - box.Top, size.Bottom);
    // Two rows, each a swatch and its text.
    EXPECT_GE(size.Bottom, 2 * bitmap.TextHeight("J"));
    EXPECT_GT(size.Right, bitmap.TextWidth("second.wav") + bitmap.TextHeight("J"));
    // Its fill covers the box; outside it the picture is as it was.
    EXPECT_NE(bitmap.Pixel(box.Left + 1, box.Bottom - 2),
              background.Pixel(box.Left + 1, box.Bottom - 2));
  }
}

TEST(Legend, NoEntriesDrawNothing) {
  TCanvas canvas;
  TBitmap32 background;
  background.SetSize(200, 120);
  background.Clear(kBlack);
  EXPECT_EQ(DrawLegend(canvas.Bitmap, background, canvas.G, {}, TLegendLook{}), TLegendBox{});
  EXPECT_EQ(canvas.InkOutside(), 0);
  EXPECT_TRUE(canvas.Runs(60).empty());
}
} // namespace
