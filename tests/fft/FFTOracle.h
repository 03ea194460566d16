#pragma once
// References for the transform tests: FFTW in double precision, mapped to and
// from the packed layout (F[k] = Re X[k], k <= N/2; F[N/2 + k] = -Im X[k]).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include <fftw3.h>

namespace FFTOracle {

// Packed spectrum of x (double precision).
template <typename T>
std::vector<double> Forward(const std::vector<T>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<double> in(x.begin(), x.end());
  std::vector<std::complex<double>> out(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()),
                                        FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> packed(n);
  for (int k = 0; k <= n / 2; ++k)
    packed[k] = out[k].real();
  for (int k = 1; k < n / 2; ++k)
    packed[n / 2 + k] = -out[k].imag();
  return packed;
}

// N times the signal whose packed spectrum is F (double precision).
template <typename T>
std::vector<double> Inverse(const std::vector<T>& F) {
  const int n = static_cast<int>(F.size());
  if (n == 1) return {static_cast<double>(F[0])};
  std::vector<std::complex<double>> in(n / 2 + 1);
  in[0] = F[0];
  in[n / 2] = F[n / 2];
  for (int k = 1; k < n / 2; ++k)
    in[k] = {static_cast<double>(F[k]), -static_cast<double>(F[n / 2 + k])};
  std::vector<double> out(n);
  fftw_plan plan = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.data()), out.data(),
                                        FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return out;
}

// Packed spectrum of x in extended precision: the oracle for 64-bit stages.
template <typename T>
std::vector<double> ForwardExtended(const std::vector<T>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<long double> in(x.begin(), x.end());
  std::vector<std::complex<long double>> out(n / 2 + 1);
  fftwl_plan plan = fftwl_plan_dft_r2c_1d(
      n, in.data(), reinterpret_cast<fftwl_complex*>(out.data()), FFTW_ESTIMATE);
  fftwl_execute(plan);
  fftwl_destroy_plan(plan);
  std::vector<double> packed(n);
  for (int k = 0; k <= n / 2; ++k)
    packed[k] = static_cast<double>(out[k].real());
  for (int k = 1; k < n / 2; ++k)
    packed[n / 2 + k] = -static_cast<double>(out[k].imag());
  return packed;
}

template <typename T>
std::vector<T> RandomBlock(int64_t N, uint32_t Seed) {
  std::mt19937 engine(Seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<T> block(N);
  for (auto& v : block)
    v = static_cast<T>(uniform(engine));
  return block;
}

// Largest deviation from the reference, relative to the reference's RMS
// value; for a correct transform it grows about like eps * log2(N).
template <typename T>
double RelativeError(const std::vector<T>& Actual, const std::vector<double>& Reference) {
  double worst = 0, energy = 0;
  for (std::size_t i = 0; i < Reference.size(); ++i) {
    worst = std::max(worst, std::abs(static_cast<double>(Actual[i]) - Reference[i]));
    energy += Reference[i] * Reference[i];
  }
  const double rms = std::sqrt(energy / static_cast<double>(Reference.size()));
  return worst / rms;
}

// The bound the tests hold a transform to: 1.5 units of rounding per stage
// (correct transforms stay 3 to 5 times below it).
inline double ErrorBound(double Epsilon, int32_t N) {
  return 1.5 * Epsilon * (std::log2(static_cast<double>(N)) + 1.0);
}

// Every length 2^0 ... 2^16 and one long one.
inline std::vector<int32_t> TestedLengths() {
  std::vector<int32_t> lengths;
  for (int32_t n = 1; n <= 65536; n *= 2)
    lengths.push_back(n);
  lengths.push_back(1 << 20);
  return lengths;
}

} // namespace FFTOracle
