#include "analysis/MinimumPhase.h"

#include <algorithm>
#include <cmath>

#include "fft/FFTRealDouble.h"

namespace {
// Packed spectra (see FFTRealDouble.h): real part of bin k at k, imaginary
// part (negated) at Half + k for 0 < k < Half.
double Magnitude(const TDoubleArray& F, int32_t Half, int32_t k) {
  const double im = k > 0 && k < Half ? F[Half + k] : 0.0;
  return std::hypot(F[k], im);
}

struct TCepstralResult {
  TDoubleArray LogSpectrum;     // packed transform of the folded cepstrum: ln|H| + j phi_min
  TDoubleArray GroupDelay;      // bins 0 ... M/2: Re of the transform of n * folded cepstrum
  TDoubleArray GroupDelaySlope; // bins 0 ... M/2: Im of the transform of n^2 * folded cepstrum
  TDoubleArray Impulse;         // M samples
  double DeviationDB = 0;
};

// One attempt at transform length M. Five arrays of M values at the most:
// the work arrays serve several steps each.
TCepstralResult MinimumPhaseAt(std::span<const double> Response, int32_t M) {
  TFFTRealDouble fft(M);
  const int32_t half = M / 2;
  TDoubleArray x(M, 0.0), F(M);
  std::copy(Response.begin(), Response.end(), x.begin());
  fft.ForwardTransform(F, x);
  TDoubleArray magnitude(half + 1);
  for (int32_t k = 0; k <= half; ++k)
    magnitude[k] = Magnitude(F, half, k);
  const double peak = *std::max_element(magnitude.begin(), magnitude.end());
  const double floor = peak * std::pow(10.0, kMinimumPhaseFloorDB / 20);

  // Real cepstrum of ln|H| (even), folded: c[0], 2 c[n] for 0 < n < M/2, c[M/2].
  std::fill(F.begin(), F.end(), 0.0);
  for (int32_t k = 0; k <= half; ++k)
    F[k] = std::log(std::max(magnitude[k], floor));
  TDoubleArray cepstrum(M);
  fft.InverseTransform(F, cepstrum);
  for (int32_t n = 0; n < M; ++n) {
    const double weight = n == 0 || n == half ? 1.0 : n < half ? 2.0 : 0.0;
    cepstrum[n] *= weight / M;
  }
  TCepstralResult result;
  result.LogSpectrum.resize(M);
  fft.ForwardTransform(result.LogSpectrum, cepstrum);
  for (int32_t n = 0; n < M; ++n)
    x[n] = n * cepstrum[n];
  fft.ForwardTransform(F, x);
  result.GroupDelay.assign(F.begin(), F.begin() + half + 1);
  for (int32_t n = 0; n < M; ++n)
    x[n] *= n;
  fft.ForwardTransform(F, x);
  result.GroupDelaySlope.resize(half + 1);
  for (int32_t k = 0; k <= half; ++k)
    result.GroupDelaySlope[k] = k > 0 && k < half ? -F[half + k] : 0.0;

  // exp(ln|H| + j phi) back to the time domain; packed imaginary parts are negated.
  for (int32_t k = 0; k <= half; ++k) {
    const double level = std::exp(result.LogSpectrum[k]);
    const double phase = k > 0 && k < half ? -result.LogSpectrum[half + k] : 0.0;
    F[k] = level * std::cos(phase);
    if (k > 0 && k < half) F[half + k] = -level * std::sin(phase);
  }
  result.Impulse = std::move(cepstrum);
  fft.InverseTransform(F, result.Impulse);
  for (double& v : result.Impulse)
    v /= M;

  // The causal half alone must carry the magnitude.
  std::fill(x.begin(), x.end(), 0.0);
  std::copy(result.Impulse.begin(), result.Impulse.begin() + half, x.begin());
  fft.ForwardTransform(F, x);
  const double checked = peak * std::pow(10.0, -kMinimumPhaseCheckedRangeDB / 20);
  for (int32_t k = 0; k <= half; ++k)
    if (magnitude[k] >= checked)
      result.DeviationDB = std::max(
          result.DeviationDB, std::abs(20 * std::log10(Magnitude(F, half, k) / magnitude[k])));
  return result;
}
} // namespace

TMinimumPhase MinimumPhaseOf(std::span<const double> Response, int32_t GridLength) {
  const int32_t longest =
      std::max(GridLength,
               static_cast<int32_t>(std::min<int64_t>(
                   int64_t{GridLength} * kMinimumPhaseMostPadding, kMinimumPhaseLongestTransform)));
  int32_t M = GridLength;
  TCepstralResult attempt = MinimumPhaseAt(Response, M);
  while (attempt.DeviationDB > kMinimumPhaseToleranceDB && M < longest) {
    M *= 2;
    attempt = MinimumPhaseAt(Response, M);
  }

  TMinimumPhase result;
  const int32_t half = M / 2, step = M / GridLength, bins = GridLength / 2 + 1;
  result.Phase.resize(bins);
  result.GroupDelay.resize(bins);
  result.GroupDelaySlope.resize(bins);
  for (int32_t k = 0; k < bins; ++k) {
    const int32_t j = k * step;
    result.Phase[k] = j > 0 && j < half ? -attempt.LogSpectrum[half + j] : 0.0;
    result.GroupDelay[k] = attempt.GroupDelay[j];
    result.GroupDelaySlope[k] = attempt.GroupDelaySlope[j];
  }
  attempt.Impulse.resize(half);
  result.Impulse = std::move(attempt.Impulse);
  result.TransformLength = M;
  result.MagnitudeDeviationDB = attempt.DeviationDB;
  return result;
}
