#pragma once
// What a memoryless polynomial's harmonics must be, the oracle of the
// distortion tests: closed forms from the powers of a sine, through the
// chain's room, and the frequencies up to which the simulated polynomial's
// folded products leave a harmonic's window alone.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "DistortionChain.h"

namespace polynomial {
using TComplex = std::complex<double>;

// The harmonics of y = u + a2 u^2 + ... + a5 u^5 for u = A sin(phi), as the
// powers of a sine expand:
//   sin^2 = 1/2 - 1/2 cos 2phi               sin^3 = 3/4 sin - 1/4 sin 3phi
//   sin^4 = 3/8 - 1/2 cos 2phi + 1/8 cos 4phi
//   sin^5 = 5/8 sin - 5/16 sin 3phi + 1/16 sin 5phi
// A term c sin(k phi + theta) is the response c e^(i theta); -cos is sin
// 90 degrees late, cos 90 degrees early.
inline TComplex ClosedForm(const TChainDevice& Device, int Order) {
  const auto a = [&](int n) {
    return n - 2 < static_cast<int>(Device.Coefficients.size())
               ? Device.Coefficients[static_cast<std::size_t>(n - 2)]
               : 0.0;
  };
  const double A = Device.Gain;
  const TComplex i(0.0, 1.0);
  switch (Order) {
  case 1:
    return A + 0.75 * a(3) * std::pow(A, 3) + 0.625 * a(5) * std::pow(A, 5);
  case 2:
    return -i * (0.5 * a(2) * A * A + 0.5 * a(4) * std::pow(A, 4));
  case 3:
    return -(0.25 * a(3) * std::pow(A, 3) + 5.0 / 16.0 * a(5) * std::pow(A, 5));
  case 4:
    return i * (0.125 * a(4) * std::pow(A, 4));
  case 5:
    return a(5) * std::pow(A, 5) / 16.0;
  default:
    return 0.0;
  }
}

// The polynomial works on samples, so its products above half the rate fold
// back, which a real device's converters would have filtered. The product
// of order m at input frequency f folds to rate - m f. The window of
// harmonic k >= 2 holds output frequencies F between sqrt(k (k - 1)) and
// sqrt(k (k + 1)) times the input frequency (its edges lie halfway, in log
// frequency, to its neighbours), the linear response's between
// e^(-LinearLength / L) and 1; with r the lower of these ratios, the highest
// order M folds into the window first at F = rate r / (M + r), the
// fundamental F / k. The cases are read up to 90 % of that, and never above
// 10 kHz.
inline double HighestClean(int Order, int HighestPower, const TChainResult& Chain) {
  const double r =
      Order == 1 ? std::exp(-static_cast<double>(Chain.LinearLength) / Chain.Sweep.RateConstant)
                 : std::sqrt(Order * (Order - 1.0));
  const double rate = Chain.Sweep.SampleRate;
  return std::min(10000.0, 0.9 * rate * r / (Order * (HighestPower + r)));
}

// Where every harmonic up to HighestOrder, and so THD, is clean.
inline double HighestCleanOfAll(int HighestOrder, int HighestPower, const TChainResult& Chain) {
  double clean = 10000.0;
  for (int k = 1; k <= HighestOrder; ++k)
    clean = std::min(clean, HighestClean(k, HighestPower, Chain));
  return clean;
}

// The room after the polynomial at F (Hz), with the chain's delay: 1
// without either.
inline TComplex RoomAt(const TChainDevice& Device, double F, double Rate) {
  const TComplex delay =
      std::polar(1.0, -2.0 * std::numbers::pi * F * static_cast<double>(Device.Delay) / Rate);
  if (Device.Room.empty()) return delay;
  TComplex sum = 0.0;
  for (std::size_t n = 0; n < Device.Room.size(); ++n)
    sum += Device.Room[n] *
           std::polar(1.0, -2.0 * std::numbers::pi * F * static_cast<double>(n) / Rate);
  return sum * delay;
}

// Harmonic k at fundamental f: its closed form through the room at k f.
inline TComplex Expected(const TChainDevice& Device, int Order, double F, double Rate) {
  return ClosedForm(Device, Order) * RoomAt(Device, Order * F, Rate);
}

inline int HighestPower(const TChainDevice& Device) {
  int power = 1;
  for (std::size_t n = 0; n < Device.Coefficients.size(); ++n)
    if (Device.Coefficients[n] != 0.0) power = static_cast<int>(n) + 2;
  return power;
}
} // namespace polynomial
