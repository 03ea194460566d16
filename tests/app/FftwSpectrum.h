#pragma once
// The spectrum of a block by FFTW in double precision, the oracle for the
// window's spectrum views.
#include <fftw3.h>

#include <complex>
#include <vector>

// X_k for k = 0 ... N/2 of Block (e^-i kernel).
inline std::vector<std::complex<double>> FftwSpectrum(const std::vector<float>& Block) {
  const int n = static_cast<int>(Block.size());
  std::vector<double> in(Block.begin(), Block.end());
  std::vector<std::complex<double>> out(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()),
                                        FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return out;
}

// |X_k| for k = 0 ... N/2 of Block.
inline std::vector<double> FftwMagnitudes(const std::vector<float>& Block) {
  std::vector<double> magnitudes;
  for (const auto& bin : FftwSpectrum(Block))
    magnitudes.push_back(std::abs(bin));
  return magnitudes;
}
