#pragma once
// Means of per-bin values over any stretch of a spectrum's frequency axis,
// each in constant time. The bins are samples of a continuous spectrum at
// k = 0 ... H (bin units, H = Bins - 1, the last at half the rate). Between
// two bins the spectrum is taken as the cubic that meets both bins with
// their slopes (cubic Hermite), or as a straight line where no slopes are
// given; a mean over [From, To] is the exact integral of that curve over the
// stretch, fractional edges included, divided by its length. With slopes the
// error is of fourth order in the bin width (a whole bin integrates to the
// end-corrected trapezoid (v0 + v1) / 2 + (s0 - s1) / 12), without it is of
// second order. Running sums are kept in extended precision: a narrow
// stretch high up a long spectrum is a difference of two large sums, and a
// deep dip there must not drown in their rounding.
//
// The object refers to Values and Slopes without owning them; keep them
// alive and unchanged. Const methods may run on several threads at once.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

template <typename T> // double or std::complex<double>
class TBinAverage {
public:
  // Values holds at least one bin; Slopes (d value / d bin) is empty or as
  // long as Values.
  explicit TBinAverage(std::span<const T> Values, std::span<const T> Slopes = {})
      : FValues(Values), FSlopes(Slopes), FSums(Values.size(), TSum{}) {
    // FSums[k]: the integral from bin 0 to bin k.
    for (std::size_t k = 1; k < Values.size(); ++k)
      FSums[k] = FSums[k - 1] + Piece(k - 1, 1);
  }

  // The last bin's position (the axis ends there).
  double LastBin() const { return static_cast<double>(FValues.size()) - 1; }

  // The value of the bin nearest Position (bin units; clipped to the axis).
  T Nearest(double Position) const {
    const double bin = std::floor(std::clamp(Position, 0.0, LastBin()) + 0.5);
    return FValues[std::min(static_cast<std::size_t>(bin), FValues.size() - 1)];
  }

  // The mean over [From, To] (bin units, From < To, both inside 0 ... LastBin()).
  T Mean(double From, double To) const {
    return T((Integral(To) - Integral(From)) / static_cast<long double>(To - From));
  }

private:
  using TSum =
      std::conditional_t<std::is_same_v<T, double>, long double, std::complex<long double>>;

  // The integral from bin k to k + t (0 <= t <= 1) of the curve between k and k + 1.
  TSum Piece(std::size_t k, long double t) const {
    const TSum v0(FValues[k]), v1(FValues[k + 1]);
    if (FSlopes.empty()) return v0 * t + (v1 - v0) * (t * t / 2);
    const TSum s0(FSlopes[k]), s1(FSlopes[k + 1]);
    // Integrals of the Hermite basis from 0 to t.
    const long double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    return v0 * (t4 / 2 - t3 + t) + s0 * (t4 / 4 - 2 * t3 / 3 + t2 / 2) + v1 * (t3 - t4 / 2) +
           s1 * (t4 / 4 - t3 / 3);
  }

  // The integral from bin 0 to Position.
  TSum Integral(double Position) const {
    if (FValues.size() < 2) return TSum(FValues[0]) * static_cast<long double>(Position);
    const auto k = std::min(static_cast<std::size_t>(std::max(Position, 0.0)), FValues.size() - 2);
    return FSums[k] + Piece(k, static_cast<long double>(Position - static_cast<double>(k)));
  }

  std::span<const T> FValues, FSlopes;
  std::vector<TSum> FSums;
};
