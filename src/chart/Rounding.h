#pragma once
// Every conversion to an integer in the charts rounds to the nearest value
// with ties to even (Round(0.5) = 0, Round(1.5) = 2); Round(x - 0.5) and
// Round(x + 0.5) are written as computed and are not floor or ceiling.
#include <cmath>
#include <cstdint>

// Rounds in the default floating-point mode, saturating beyond the 64-bit
// range; NaN gives 0.
inline int64_t Round(double X) {
  const double r = std::nearbyint(X);
  if (!(r == r)) return 0;
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

// A pixel coordinate. Values far outside any bitmap saturate at a bound that
// still leaves room for adding a bitmap's size without overflow; NaN maps
// there too, so that it is clipped like any point off the image.
inline int32_t RoundPixel(double X) {
  constexpr double kLimit = 1 << 28;
  const double r = std::nearbyint(X);
  if (!(r == r)) return -(1 << 28);
  if (r >= kLimit) return 1 << 28;
  if (r <= -kLimit) return -(1 << 28);
  return static_cast<int32_t>(r);
}
