#pragma once
// The impulse response a recording holds, by spectral division with FFTW (an
// oracle no one here wrote): H = FFT(recording) / FFT(excitation), both zero
// padded past their sum so that the division is linear, bins where the
// excitation has no energy set to zero. It stands where the product's own
// deconvolution will go.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "signal/SampleArrays.h"

inline std::size_t PaddedLength(std::size_t N) {
  std::size_t n = 1;
  while (n < N)
    n <<= 1;
  return n;
}

// The spectrum of X zero padded to N (N / 2 + 1 bins).
inline std::vector<std::complex<double>> Spectrum(const std::vector<double>& X, std::size_t N) {
  std::vector<double> in(N, 0.0);
  std::copy_n(X.begin(), std::min(X.size(), N), in.begin());
  std::vector<std::complex<double>> out(N / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(N), in.data(),
                                        reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return out;
}

inline std::vector<double> ToDouble(const TSingleArray& X) {
  return std::vector<double>(X.begin(), X.end());
}

// The first Length samples of the impulse response.
inline std::vector<double> RecoverImpulse(const TSingleArray& Recording,
                                          const TSingleArray& Excitation, std::size_t Length) {
  const std::size_t n = PaddedLength(Recording.size() + Excitation.size());
  const auto r = Spectrum(ToDouble(Recording), n);
  const auto x = Spectrum(ToDouble(Excitation), n);
  double peak = 0.0;
  for (const auto& v : x)
    peak = std::max(peak, std::abs(v));
  std::vector<std::complex<double>> h(r.size());
  for (std::size_t k = 0; k < h.size(); ++k)
    h[k] = std::abs(x[k]) > 1e-6 * peak ? r[k] / x[k] : 0.0;
  std::vector<double> out(n);
  fftw_plan plan = fftw_plan_dft_c2r_1d(
      static_cast<int>(n), reinterpret_cast<fftw_complex*>(h.data()), out.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  out.resize(std::min(Length, n));
  for (double& v : out)
    v /= static_cast<double>(n);
  return out;
}
