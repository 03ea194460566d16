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
#include <cstdint>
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

// How far a recovered response lies from the loaded one within the sweep's
// band (40 Hz to 12 kHz at 48 kHz, an octave in from each end), compared on
// N bins: the worst magnitude error and the error energy relative to the
// loaded response's, both in dB.
struct TSpectralError {
  double WorstMagnitudeDb = 0.0;
  double RelativeDb = 0.0;
};
inline TSpectralError SpectralError(const std::vector<double>& Recovered,
                                    const std::vector<float>& Loaded, std::size_t N = 8192) {
  const auto expected = Spectrum(std::vector<double>(Loaded.begin(), Loaded.end()), N);
  const auto actual = Spectrum(Recovered, N);
  const auto first = static_cast<std::size_t>(40.0 / 48000.0 * N) + 1;
  const auto last = static_cast<std::size_t>(12000.0 / 48000.0 * N);
  TSpectralError error;
  double errorEnergy = 0.0, energy = 0.0;
  for (std::size_t k = first; k <= last; ++k) {
    error.WorstMagnitudeDb =
        std::max(error.WorstMagnitudeDb,
                 std::fabs(20.0 * std::log10(std::abs(actual[k]) / std::abs(expected[k]))));
    errorEnergy += std::norm(actual[k] - expected[k]);
    energy += std::norm(expected[k]);
  }
  error.RelativeDb = 10.0 * std::log10(errorEnergy / energy);
  return error;
}

// A direct sound of Direct and a decaying, oscillating tail of Tail,
// falling by e every Decay samples: strong enough at every frequency of
// the sweep, the first tap the strongest. The same for a given Seed.
inline std::vector<float> LoadedRoom(int Length, uint32_t Seed, double Direct, double Tail,
                                     double Decay) {
  std::vector<float> room(static_cast<std::size_t>(Length));
  for (int i = 0; i < Length; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    const double noise = (Seed >> 8) / 8388608.0 - 1.0;
    room[static_cast<std::size_t>(i)] =
        static_cast<float>(i == 0 ? Direct : Tail * noise * std::exp(-i / Decay));
  }
  return room;
}
