// The column reductions: the searches for a run's extremes against a plain
// scan, and the dsComplete time, power and spectrum curves drawn a column at
// a time against the same curves fed point by point to the polyline.
#include <cmath>
#include <limits>
#include <random>
#include <string>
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

// The time and power curves as they were drawn before columns: every sample
// through Add.
void DrawPointByPoint(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve,
                      bool Power = false) {
  const uint32_t end = std::min(G.TimeUpper, Curve.Length);
  const double b = G.PixelsPerSample();
  const auto x = [&](uint32_t k) { return G.PlotLeft + static_cast<double>(k - G.TimeLower) * b; };
  if (Power) {
    TPolyline line(Bitmap, Curve.Color,
                   [&G](double Key) { return G.ValueToY(20 * std::log10(Key)); });
    for (uint32_t k = G.TimeLower; k < end; ++k)
      line.Add(x(k), std::fabs(Curve.Data[k] + 1e-20));
    return;
  }
  TPolyline line(Bitmap, Curve.Color, [&G](double Key) { return G.ValueToY(-Key); });
  for (uint32_t k = G.TimeLower; k < end; ++k)
    line.Add(x(k), -static_cast<double>(Curve.Data[k]));
}

// Every pixel of A equals B's, and more than Least of them are lit.
void ExpectSamePicture(const TBitmap32& A, const TBitmap32& B, int Least, const std::string& What) {
  int lit = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) {
      ASSERT_EQ(A.Pixel(x, y), B.Pixel(x, y)) << What << ", at " << x << ", " << y;
      lit += A.Pixel(x, y) != 0xFF000000;
    }
  EXPECT_GT(lit, Least) << What;
}

std::vector<TBitmap32> Canvases(int32_t Width, int32_t Height) {
  std::vector<TBitmap32> b(2);
  for (TBitmap32& c : b) {
    c.SetSize(Width, Height);
    c.Clear(0xFF000000);
  }
  return b;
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
    const std::vector<double> wide(c.X.begin(), c.X.end());
    const TColumnExtremes doubles = FindColumnExtremes(wide.data(), wide.size());
    EXPECT_EQ(doubles.Highest, expected.Highest) << c.What << " in double precision";
    EXPECT_EQ(doubles.Lowest, expected.Lowest) << c.What << " in double precision";
    // Levels: x and -x tie unless the 1e-20 tells them apart.
    std::vector<double> levels;
    for (float v : c.X)
      levels.push_back(std::fabs(v + 1e-20));
    TColumnExtremes power{0, 0};
    for (std::size_t i = 1; i < levels.size(); ++i) {
      if (levels[i] > levels[power.Highest]) power.Highest = i;
      if (levels[i] < levels[power.Lowest]) power.Lowest = i;
    }
    const TColumnExtremes found = FindPowerExtremes(c.X.data(), c.X.size());
    EXPECT_EQ(found.Highest, power.Highest) << c.What << " as levels";
    EXPECT_EQ(found.Lowest, power.Lowest) << c.What << " as levels";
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

TEST(CompletePower, ColumnsDrawTheSamePixelsAsEveryPointThroughThePolyline) {
  // Ties between x and -x, exact zeros, a NaN, and samples so small that the
  // 1e-20 decides.
  std::vector<float> data = Random(300000, 5, 40);
  for (std::size_t k = 0; k < data.size(); ++k)
    data[k] *= static_cast<float>(std::exp(-9.0 * k / data.size()));
  std::fill(data.begin() + 1000, data.begin() + 3000, 0.0f);
  for (std::size_t k = 3000; k < 5000; ++k)
    data[k] = (k % 3 == 0 ? -1e-20f : 1e-20f) * static_cast<float>(k % 5);
  data[20000] = kNaN;
  const std::pair<uint32_t, uint32_t> ranges[] = {{0, 300000},          {0, 1000000},
                                                  {12345, 12345 + 100}, {777, 777 + 170},
                                                  {999, 5001},          {19000, 21000}};
  for (const auto& [lower, upper] : ranges) {
    const TPlotGeometry g = TPlotGeometry::Make(2, 3, 300, 200, -400, 10, lower, upper);
    const TTimeCurve curve{data.data(), static_cast<uint32_t>(data.size()), 0xFF40FF80};
    std::vector<TBitmap32> b = Canvases(307, 206);
    DrawTimeComplete(b[0], g, curve, true);
    DrawPointByPoint(b[1], g, curve, true);
    ExpectSamePicture(b[0], b[1], 300,
                      "samples " + std::to_string(lower) + " ... " + std::to_string(upper));
  }
}

TEST(CompleteSpectrum, ColumnsDrawTheSamePixelsAsEveryBinThroughThePolyline) {
  // Many bins per column at the top, less than one at the bottom; flat
  // stretches (ties) and a NaN.
  constexpr uint32_t kHalf = 1u << 17;
  std::vector<double> magnitude(kHalf + 1), spectrum(2 * kHalf);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> level(-20, 20);
  for (uint32_t k = 0; k <= kHalf; ++k)
    magnitude[k] = -10 * std::log10(k + 1.0) + level(random) / 4.0;
  std::fill(magnitude.begin() + 60000, magnitude.begin() + 70000, -30.0);
  magnitude[90000] = std::nan("");
  const TSpectrumCurve curve{spectrum.data(), magnitude.data(), kHalf, 0, 0xFF8080FF};
  const double binWidth = 44100.0 / (2 * kHalf);
  struct TCase {
    double Lower, Upper;
  };
  for (const TCase& c : {TCase{20, 20000}, TCase{1, 22050}, TCase{5000, 5100}}) {
    const TPlotGeometry g = TPlotGeometry::Make(2, 3, 441, 200, -70, 5, 0, 0, c.Lower, c.Upper);
    std::vector<TBitmap32> b = Canvases(448, 206);
    std::vector<double> scratch;
    DrawFrequencyComplete(b[0], g, binWidth, TFrequencyDomainType::fdtMagnitude, curve, scratch);
    TPolyline line(b[1], curve.Color, [&g](double Key) { return g.ValueToY(-Key); });
    const int64_t s = std::max<int64_t>(Round(c.Lower / binWidth + 0.5), 1);
    const int64_t e = std::min<int64_t>(Round(c.Upper / binWidth + 0.5), kHalf + 1);
    for (auto k = static_cast<uint32_t>(s); k < e; ++k)
      line.Add(g.FrequencyToX(k * binWidth), -magnitude[k]);
    line.Finish();
    ExpectSamePicture(b[0], b[1], 100,
                      std::to_string(c.Lower) + " ... " + std::to_string(c.Upper) + " Hz");
  }
}
