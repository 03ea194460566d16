#include "measurement/Deconvolver.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "fft/FFTRealDouble.h"
#include "measurement/SpectralDivision.h"

namespace {
std::span<float> Span(const std::unique_ptr<float[]>& Block, int32_t N) {
  return {Block.get(), static_cast<std::size_t>(N)};
}
} // namespace

void PadBlock(std::span<float> Block, std::span<const float> Samples, std::size_t ZeroFrom) {
  if (Samples.size() > Block.size())
    throw std::invalid_argument("a signal longer than its transform block");
  std::copy(Samples.begin(), Samples.end(), Block.begin());
  const std::size_t end = std::clamp(ZeroFrom, Samples.size(), Block.size());
  std::fill(Block.begin() + static_cast<std::ptrdiff_t>(Samples.size()),
            Block.begin() + static_cast<std::ptrdiff_t>(end), 0.0f);
}

void TDeconvolutionWorkspace::Prepare(int32_t Length) {
  if (Length != N) {
    *this = TDeconvolutionWorkspace{};
    FFT = std::make_unique<TFFTRealSingle>(Length);
    // Written in full before they are read: no zero fill.
    ExcitationSpectrum = std::make_unique_for_overwrite<float[]>(Length);
    Spectrum = std::make_unique_for_overwrite<float[]>(Length);
    N = Length;
  }
}

namespace {
// The minimum phase of the magnitude exp(LogMagnitude) (bins 0 ... M/2 of an
// M-point grid), by the cepstral method: the real cepstrum folded onto
// positive quefrencies transforms to ln |W| + j phi_min.
std::vector<double> MinimumPhaseOf(const std::vector<double>& LogMagnitude) {
  const auto h = static_cast<int32_t>(LogMagnitude.size()) - 1;
  const int32_t m = 2 * h;
  TFFTRealDouble fft(m);
  std::vector<double> spectrum(static_cast<std::size_t>(m), 0.0), cepstrum(spectrum.size());
  std::copy(LogMagnitude.begin(), LogMagnitude.end(), spectrum.begin());
  fft.InverseTransform(spectrum, cepstrum);
  for (int32_t n = 0; n < m; ++n) {
    const double fold = n == 0 || n == h ? 1.0 : n < h ? 2.0 : 0.0;
    cepstrum[static_cast<std::size_t>(n)] *= fold / m;
  }
  fft.ForwardTransform(spectrum, cepstrum);
  std::vector<double> phase(static_cast<std::size_t>(h) + 1, 0.0);
  for (int32_t k = 1; k < h; ++k)
    phase[static_cast<std::size_t>(k)] = -spectrum[static_cast<std::size_t>(h + k)];
  return phase;
}
} // namespace

void BandLimitExcitation(std::span<float> X) {
  const std::size_t n = X.size(), h = n / 2;
  if (n < 4) return;
  // |X|^2 of bin k (0 and h are real).
  const auto power = [&](std::size_t K) {
    const double re = X[K], im = K == 0 || K == h ? 0.0 : X[h + K];
    return re * re + im * im;
  };
  double peak = 0;
  for (std::size_t k = 0; k <= h; ++k)
    peak = std::max(peak, power(k));
  const double floor = peak * std::pow(10.0, -kDeconvolutionFloorDb / 10);
  if (!(floor > 0)) return;
  // ln W, W = |X|^2 / (|X|^2 + e): the band the estimate holds, on a grid of
  // at most kBandLimitGrid points (the mean over each group of bins).
  const std::size_t grid = std::min(n, kBandLimitGrid), group = n / grid;
  std::vector<double> logW(grid / 2 + 1, 0.0), bins(logW.size(), 0.0);
  std::size_t starved = 0;
  for (std::size_t k = 0; k <= h; ++k) {
    const double p = power(k);
    const double w = std::max(p / (p + floor), kBandLimitLeast);
    if (p < floor) ++starved;
    const std::size_t g = std::min((k + group / 2) / group, grid / 2);
    logW[g] += std::log(w);
    bins[g] += 1;
  }
  if (static_cast<double>(starved) < kBandLimitShare * static_cast<double>(h + 1)) return;
  for (std::size_t g = 0; g < logW.size(); ++g)
    logW[g] /= bins[g];
  const std::vector<double> coarse = MinimumPhaseOf(logW);
  for (std::size_t k = 0; k <= h; ++k) {
    const double p = power(k);
    if (p == 0) continue; // divides to 0 as it is
    // The phase between the grid's bins, linearly.
    const double at = static_cast<double>(k) / static_cast<double>(group);
    const auto below = std::min(static_cast<std::size_t>(at), grid / 2 - 1);
    const double t = at - static_cast<double>(below);
    const double phi = k == 0 || k == h ? 0.0 : (1 - t) * coarse[below] + t * coarse[below + 1];
    // X' = X (1 + e / |X|^2) e^(-j phi); packed as the transform packs it,
    // the imaginary part negated.
    const double gain = 1 + floor / p;
    const std::complex<double> x(X[k], k == 0 || k == h ? 0.0 : -X[h + k]);
    const std::complex<double> shaped = x * gain * std::polar(1.0, -phi);
    X[k] = static_cast<float>(shaped.real());
    if (k != 0 && k != h) X[h + k] = static_cast<float>(-shaped.imag());
  }
}

TDeconvolver::TDeconvolver(TDeconvolutionWorkspace& Workspace, std::span<const float> Excitation)
    : FWorkspace(Workspace), FFFT(*Workspace.FFT) {
  // The recording's spectrum block is free until the first response.
  const int32_t n = FWorkspace.N;
  PadBlock(Span(FWorkspace.Spectrum, n), Excitation);
  FFFT.ForwardTransform(Span(FWorkspace.ExcitationSpectrum, n), Span(FWorkspace.Spectrum, n));
  BandLimitExcitation(Span(FWorkspace.ExcitationSpectrum, n));
}

void TDeconvolver::SetGear(std::span<const float> GearBlock) {
  FGearSpectrum.resize(static_cast<std::size_t>(FFFT.FFTLength()));
  FFFT.ForwardTransform(FGearSpectrum, GearBlock);
}

void TDeconvolver::Respond(std::span<const float> Recording, bool Gear, std::span<float> Block,
                           std::size_t ZeroFrom) {
  const int32_t n = FWorkspace.N;
  const std::span<float> y = Span(FWorkspace.Spectrum, n);
  PadBlock(Block.first(static_cast<std::size_t>(n)), Recording, ZeroFrom);
  FFFT.ForwardTransform(y, Block);
  DivideSpectra(y, Span(FWorkspace.ExcitationSpectrum, n));
  if (Gear && !FGearSpectrum.empty()) DivideSpectra(y, FGearSpectrum);
  FFFT.InverseTransform(y, Block);
  FFFT.RescaleByLength(Block);
}
