// The time view's column reduction: the vector search for a run's extremes
// against a plain scan, and the whole dsComplete time curve drawn a column
// at a time against the same curve fed point by point to the polyline.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "chart/Bitmap32.h"
#include "chart/ColumnExtremes.h"
#include "chart/Curves.h"
#include "chart/PlotGeometry.h"
#include "chart/Polyline.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The plain reduction, as the polyline does it point by point.
TColumnExtremes Scan(const std::vector<float>& X) {
  TColumnExtremes e{0, 0};
  for (std::size_t i = 1; i < X.size(); ++i) {
    if (X[i] > X[e.Highest]) e.Highest = i;
    if (X[i] < X[e.Lowest]) e.Lowest = i;
  }
  return e;
}

std::vector<float> Random(std::size_t Length, unsigned Seed, int Levels) {
  std::mt19937 random(Seed);
  std::uniform_int_distribution<int> level(-Levels, Levels);
  std::vector<float> x(Length);
  for (float& v : x)
    v = static_cast<float>(level(random)) / static_cast<float>(Levels);
  return x;
}

// The time curve as it was drawn before columns: every sample through Add.
void DrawPointByPoint(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve) {
  const uint32_t end = std::min(G.TimeUpper, Curve.Length);
  const double b = G.PixelsPerSample();
  TPolyline line(Bitmap, Curve.Color, [&G](double Key) { return G.ValueToY(-Key); });
  for (uint32_t k = G.TimeLower; k < end; ++k)
    line.Add(G.PlotLeft + static_cast<double>(k - G.TimeLower) * b,
             -static_cast<double>(Curve.Data[k]));
}
} // namespace

TEST(ColumnExtremes, FindWhatAPlainScanFinds) {
  struct TCase {
    const char* What;
    std::vector<float> X;
  };
  std::vector<TCase> cases{
      {"one sample", {0.5f}},
      {"ties: the first of each", {1, 3, 3, 0, 0, 3, 0, 2, 1, 3, 0, 2, 2, 1, 0, 3, 1, 1}},
      {"zeros of both signs",
       {0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f,
        0.0f, 0.0f, -0.0f, 0.0f}},
      {"a first NaN stops the scan", {kNaN, 1, 2, 3, -1, -2, 5, 6, 7, 8, 9, 1, 1, 1, 1, 1, 1}},
      {"a later NaN is passed over", {0, 1, 2, kNaN, -1, -2, 5, 6, 7, 8, 9, 1, 1, 1, 1, 1, kNaN}},
      {"infinities", {0, kInf, 2, -kInf, -1, -2, 5, kInf, 7, -kInf, 9, 1, 1, 1, 1, 1, 1, 1}},
      {"extremes in the tail", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, -4}},
  };
  // Random runs of every length up to beyond the vector passes, with few
  // levels so that ties are common.
  for (std::size_t n = 1; n <= 70; ++n)
    cases.push_back({"random", Random(n, static_cast<unsigned>(n), 3)});
  cases.push_back({"a long run", Random(2257, 7, 1000)});
  for (const TCase& c : cases) {
    const TColumnExtremes expected = Scan(c.X), actual = FindColumnExtremes(c.X.data(), c.X.size());
    EXPECT_EQ(actual.Highest, expected.Highest) << c.What << ", " << c.X.size() << " samples";
    EXPECT_EQ(actual.Lowest, expected.Lowest) << c.What << ", " << c.X.size() << " samples";
  }
}

TEST(CompleteTime, ColumnsDrawTheSamePixelsAsEveryPointThroughThePolyline) {
  // A decaying noisy sweep with flat stretches (ties) and a NaN.
  std::vector<float> data = Random(300000, 3, 40);
  for (std::size_t k = 0; k < data.size(); ++k)
    data[k] *= static_cast<float>(std::exp(-3.0 * k / data.size()));
  std::fill(data.begin() + 1000, data.begin() + 5000, 0.25f);
  data[20000] = kNaN;
  struct TCase {
    int32_t Left, Width;
    uint32_t Lower, Upper;
    double Low, High;
  };
  const TCase cases[] = {
      {2, 441, 0, 300000, -1, 1},              // 680 samples per column
      {2, 441, 0, 1000000, -1, 1},             // past the data's end
      {0, 100, 12345, 12345 + 100, -0.5, 0.5}, // one per column
      {7, 300, 777, 777 + 170, -1, 1},         // between one and two columns per sample
      {2, 441, 999, 6001, -0.3, 0.3},          // the flat stretch, clipped rows
      {2, 441, 19000, 21000, -1, 1},           // the NaN
      {2, 441, 0, 4096 * 50 + 3, -2, 2},
  };
  for (const TCase& c : cases) {
    const TPlotGeometry g =
        TPlotGeometry::Make(c.Left, 3, c.Width, 200, c.Low, c.High, c.Lower, c.Upper);
    const TTimeCurve curve{data.data(), static_cast<uint32_t>(data.size()), 0xFFFF8040};
    TBitmap32 columns, points;
    for (TBitmap32* b : {&columns, &points}) {
      b->SetSize(c.Left + c.Width + 5, 206);
      b->Clear(0xFF000000);
    }
    DrawTimeComplete(columns, g, curve, false);
    DrawPointByPoint(points, g, curve);
    int lit = 0;
    for (int32_t y = 0; y < columns.Height(); ++y)
      for (int32_t x = 0; x < columns.Width(); ++x) {
        ASSERT_EQ(columns.Pixel(x, y), points.Pixel(x, y))
            << "samples " << c.Lower << " ... " << c.Upper << ", at " << x << ", " << y;
        lit += columns.Pixel(x, y) != 0xFF000000;
      }
    EXPECT_GT(lit, c.Width) << "samples " << c.Lower << " ... " << c.Upper;
  }
}
