#include "analysis/DirectTransform.h"

#include <cmath>
#include <cstddef>

namespace {
// Rotations run by multiplication; every so many steps they restart from
// the exact angle, so that rounding cannot build up over millions of samples.
constexpr std::size_t kExactEvery = 1024;

double Sinc(double U) {
  return std::abs(U) < 1e-8 ? 1.0 - U * U / 6 : std::sin(U) / U;
}
} // namespace

TDirectSums DirectTransformMean(std::span<const double> X, double First, double CentreRadians,
                                double WidthRadians) {
  const double halfWidth = WidthRadians / 2;
  const std::complex<double> carrierStep = std::polar(1.0, -CentreRadians);
  const std::complex<double> spreadStep = std::polar(1.0, halfWidth);
  std::complex<double> carrier, spread;
  TDirectSums sums;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const double t = First + static_cast<double>(i);
    if (i % kExactEvery == 0) {
      carrier = std::polar(1.0, -CentreRadians * t);
      spread = std::polar(1.0, halfWidth * t);
    }
    // sin(Delta t / 2) / (Delta t / 2), from the running rotation where t is
    // large enough for the quotient to be exact.
    const double u = halfWidth * t;
    const double weight = std::abs(u) < 1e-3 ? Sinc(u) : spread.imag() / u;
    const std::complex<double> term = X[i] * weight * carrier;
    sums.Value += term;
    sums.Weighted += t * term;
    carrier *= carrierStep;
    spread *= spreadStep;
  }
  return sums;
}
