#include "figures/HiddenLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNone = -std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

THorizon::THorizon(double Lower, double Upper, std::size_t Columns)
    : FLower(Lower),
      FStep((Upper - Lower) / static_cast<double>(std::max<std::size_t>(Columns, 2) - 1)),
      FHeight(std::max<std::size_t>(Columns, 2), kNone) {}

double THorizon::At(double X) const {
  const double at = (X - FLower) / FStep;
  if (!(at >= 0) || at > static_cast<double>(FHeight.size() - 1)) return kNone;
  const auto i = std::min(static_cast<std::size_t>(at), FHeight.size() - 2);
  const double t = at - static_cast<double>(i), a = FHeight[i], b = FHeight[i + 1];
  if (a == kNone || b == kNone) return t < 0.5 ? a : b;
  return a + (b - a) * t;
}

void THorizon::Raise(double X1, double V1, double X2, double V2) {
  const double last = static_cast<double>(FHeight.size() - 1);
  const double from = std::clamp(std::ceil((X1 - FLower) / FStep), 0.0, last);
  const double to = std::clamp(std::floor((X2 - FLower) / FStep), 0.0, last);
  for (auto i = static_cast<std::size_t>(from); static_cast<double>(i) <= to; ++i) {
    const double x = FLower + static_cast<double>(i) * FStep;
    const double t = X2 > X1 ? std::clamp((x - X1) / (X2 - X1), 0.0, 1.0) : 0;
    FHeight[i] = std::max(FHeight[i], V1 + (V2 - V1) * t);
  }
}

void THorizon::Clip(const std::vector<double>& X, const std::vector<double>& Values,
                    std::vector<double>& VisibleX, std::vector<double>& VisibleValues) {
  VisibleX.clear();
  VisibleValues.clear();
  const auto shows = [&](double x, double v) { return v >= At(x); };
  const auto emit = [&](double x, double v) {
    VisibleX.push_back(x);
    VisibleValues.push_back(v);
  };
  // Where the segment from (x1, v1) to (x2, v2) meets the horizon.
  const auto crossing = [&](double x1, double v1, double x2, double v2) {
    double lo = 0, hi = 1;
    const bool first = shows(x1, v1);
    for (int i = 0; i < 30; ++i) {
      const double mid = (lo + hi) / 2;
      (shows(x1 + (x2 - x1) * mid, v1 + (v2 - v1) * mid) == first ? lo : hi) = mid;
    }
    const double t = first ? lo : hi;
    emit(x1 + (x2 - x1) * t, v1 + (v2 - v1) * t);
  };
  // A new stretch is parted from the last by a NaN.
  const auto part = [&] {
    if (!VisibleValues.empty() && std::isfinite(VisibleValues.back())) emit(VisibleX.back(), kNaN);
  };
  for (std::size_t i = 0; i < X.size(); ++i) {
    if (!std::isfinite(Values[i])) continue;
    const bool visible = shows(X[i], Values[i]);
    const bool joined = i > 0 && std::isfinite(Values[i - 1]);
    const bool before = joined && shows(X[i - 1], Values[i - 1]);
    if (joined && before != visible) {
      if (visible) part();
      crossing(X[i - 1], Values[i - 1], X[i], Values[i]);
    } else if (visible && !before) {
      part();
    }
    if (visible) emit(X[i], Values[i]);
  }
  for (std::size_t i = 1; i < X.size(); ++i)
    if (std::isfinite(Values[i - 1]) && std::isfinite(Values[i]))
      Raise(X[i - 1], Values[i - 1], X[i], Values[i]);
}
