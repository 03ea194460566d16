#pragma once
// Closed forms and direct evaluations the frequency-response tests hold the
// analysis to: systems whose transfer functions are known, and the smoothing
// definition evaluated on them by integration. None of it uses the code
// under test.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace ResponseOracles {

using TComplex = std::complex<double>;
inline constexpr double kPi = std::numbers::pi;

// z^-1 on the unit circle at Hz for Rate.
inline TComplex Delay(double Hz, double Rate, double Samples = 1) {
  return std::polar(1.0, -2 * kPi * Hz / Rate * Samples);
}

// 1 + a z^-D: a direct sound and one reflection.
struct TComb {
  double Gain;
  int32_t Lag;
  TComplex At(double Hz, double Rate) const { return 1.0 + Gain * Delay(Hz, Rate, Lag); }
  std::vector<double> Impulse() const {
    std::vector<double> h(Lag + 1, 0.0);
    h[0] = 1;
    h[Lag] += Gain;
    return h;
  }
  // The integral of |H|^2 = 1 + a^2 + 2a cos(2 pi f D / Rate) from F1 to F2.
  double PowerIntegral(double F1, double F2, double Rate) const {
    const double w = 2 * kPi * Lag / Rate;
    return (1 + Gain * Gain) * (F2 - F1) + 2 * Gain * (std::sin(w * F2) - std::sin(w * F1)) / w;
  }
};

// The two-pole resonator 1 / (1 - 2 r cos w0 z^-1 + r^2 z^-2): minimum phase.
struct TResonance {
  double Radius;
  double Hz; // w0 = 2 pi Hz / Rate
  TComplex Denominator(double F, double Rate) const {
    const double c = std::cos(2 * kPi * Hz / Rate);
    return 1.0 - 2 * Radius * c * Delay(F, Rate) + Radius * Radius * Delay(F, Rate, 2);
  }
  TComplex At(double F, double Rate) const { return 1.0 / Denominator(F, Rate); }
  // -d arg H / d omega = -(group delay of the denominator), samples.
  double GroupDelay(double F, double Rate) const {
    const double c = std::cos(2 * kPi * Hz / Rate);
    const TComplex weighted =
        -2 * Radius * c * Delay(F, Rate) + 2 * Radius * Radius * Delay(F, Rate, 2);
    return -(weighted / Denominator(F, Rate)).real();
  }
  // h[n] = r^n sin(w0 (n + 1)) / sin w0, until it has decayed below 1e-15.
  std::vector<double> Impulse(double Rate) const {
    const double w0 = 2 * kPi * Hz / Rate;
    std::vector<double> h;
    for (int32_t n = 0; std::pow(Radius, n) > 1e-15; ++n)
      h.push_back(std::pow(Radius, n) * std::sin(w0 * (n + 1)) / std::sin(w0));
    return h;
  }
};

// The first-order all-pass (-a + z^-1) / (1 - a z^-1): unit magnitude, group
// delay (1 - a^2) / (1 - 2a cos w + a^2) samples.
struct TAllPass {
  double Pole;
  double GroupDelay(double F, double Rate) const {
    const double a = Pole;
    return (1 - a * a) / (1 - 2 * a * std::cos(2 * kPi * F / Rate) + a * a);
  }
  std::vector<double> Impulse() const {
    std::vector<double> h{-Pole};
    for (int32_t n = 1; std::pow(std::abs(Pole), n - 1) > 1e-17; ++n)
      h.push_back((1 - Pole * Pole) * std::pow(Pole, n - 1));
    return h;
  }
};

inline std::vector<double> Convolve(const std::vector<double>& A, const std::vector<double>& B) {
  std::vector<double> c(A.size() + B.size() - 1, 0.0);
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < B.size(); ++j)
      c[i + j] += A[i] * B[j];
  return c;
}

inline std::vector<float> ToFloat(const std::vector<double>& x) {
  return {x.begin(), x.end()};
}

// Simpson's rule with Intervals (even) intervals.
inline double Integrate(const std::function<double(double)>& F, double A, double B,
                        int32_t Intervals = 4000) {
  const double h = (B - A) / Intervals;
  double sum = F(A) + F(B);
  for (int32_t i = 1; i < Intervals; ++i)
    sum += F(A + i * h) * (i % 2 != 0 ? 4 : 2);
  return sum * h / 3;
}

// The smoothing widths in octaves, written from their definitions.
inline double VariableWidth(double Hz) {
  const double f = std::clamp(Hz, 100.0, 10000.0);
  // 1/48 octave at 100 Hz, 1/3 at 10 kHz, log width linear in log frequency.
  return std::exp(std::log(1.0 / 48) + std::log(16.0) * std::log10(f / 100) / 2);
}
inline double ERBWidth(double Hz) {
  const double erb = 24.7 * (4.37 * Hz / 1000 + 1);
  // Log-symmetric edges f / q and f q with f q - f / q = ERB.
  const double q = (erb + std::sqrt(erb * erb + 4 * Hz * Hz)) / (2 * Hz);
  return 2 * std::log2(q);
}

// The smoothing definition: the mean of Power over f 2^(-w/2) ... f 2^(w/2)
// cut to 0 ... Rate/2, by Integral(F1, F2), however narrow the band.
inline double SmoothedPowerDB(double Hz, double WidthOctaves, double Rate,
                              const std::function<double(double, double)>& Integral) {
  const double low = std::max(0.0, Hz * std::exp2(-WidthOctaves / 2));
  const double high = std::min(Rate / 2, Hz * std::exp2(WidthOctaves / 2));
  return 10 * std::log10(Integral(low, high) / (high - low));
}

} // namespace ResponseOracles
