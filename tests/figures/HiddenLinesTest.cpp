// The floating horizon: a curve shows only where it rises above every
// curve before it, and its visible stretches end on the crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "figures/HiddenLines.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TStretch {
  double From, To;
};

// The visible stretches of Values (at X) behind a flat front curve at 0
// from 0 to 10.
std::vector<TStretch> VisibleBehindFlat(const std::vector<double>& X,
                                        const std::vector<double>& Values) {
  THorizon horizon(0, 10, 1001);
  std::vector<double> x, v;
  horizon.Clip({0, 10}, {0, 0}, x, v);
  EXPECT_EQ(x.size(), 2u) << "the front curve shows whole";
  horizon.Clip(X, Values, x, v);
  std::vector<TStretch> stretches;
  bool open = false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(v[i])) {
      open = false;
      continue;
    }
    EXPECT_GE(v[i], horizon.At(x[i]) - 1e-6) << "a shown point under the horizon at " << x[i];
    if (!open) stretches.push_back({x[i], x[i]});
    stretches.back().To = x[i];
    open = true;
  }
  return stretches;
}
} // namespace

TEST(HiddenLines, CurvesShowAboveTheHorizonFromCrossingToCrossing) {
  struct TCase {
    const char* What;
    std::vector<double> X, Values;
    std::vector<TStretch> Visible;
  };
  const TCase cases[] = {
      {"wholly below", {0, 10}, {-1, -2}, {}},
      {"wholly above", {0, 5, 10}, {1, 2, 1}, {{0, 10}}},
      {"rising through at 2.5", {0, 10}, {-1, 3}, {{2.5, 10}}},
      {"a peak from 2.5 to 7.5", {0, 5, 10}, {-5, 5, -5}, {{2.5, 7.5}}},
      {"two peaks, a dip between", {0, 2, 4, 6, 8}, {-1, 1, -1, 1, -1}, {{1, 3}, {5, 7}}},
      {"a gap in the curve", {1, 2, 3, 4}, {1, 1, kNaN, 1}, {{1, 2}, {4, 4}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TStretch> visible = VisibleBehindFlat(c.X, c.Values);
    ASSERT_EQ(visible.size(), c.Visible.size()) << c.What;
    for (std::size_t i = 0; i < visible.size(); ++i) {
      EXPECT_NEAR(visible[i].From, c.Visible[i].From, 1e-6) << c.What;
      EXPECT_NEAR(visible[i].To, c.Visible[i].To, 1e-6) << c.What;
    }
  }
}

TEST(HiddenLines, EachCurveRaisesTheHorizonForTheNext) {
  THorizon horizon(0, 10);
  std::vector<double> x, v;
  horizon.Clip({0, 10}, {0, 0}, x, v);
  horizon.Clip({0, 10}, {-1, 1}, x, v); // shows from 5 on
  EXPECT_NEAR(horizon.At(2), 0, 1e-9);
  EXPECT_NEAR(horizon.At(8), 0.6, 1e-3);
  horizon.Clip({0, 10}, {0.5, 0.5}, x, v); // hidden beyond 7.5 by the second
  ASSERT_GE(x.size(), 2u);
  EXPECT_NEAR(x.front(), 0, 1e-9);
  EXPECT_NEAR(x.back(), 7.5, 1e-6);
}
