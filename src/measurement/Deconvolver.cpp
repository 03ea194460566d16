#include "measurement/Deconvolver.h"

#include <algorithm>
#include <stdexcept>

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

TDeconvolver::TDeconvolver(TDeconvolutionWorkspace& Workspace, std::span<const float> Excitation)
    : FWorkspace(Workspace), FFFT(*Workspace.FFT) {
  // The recording's spectrum block is free until the first response.
  const int32_t n = FWorkspace.N;
  PadBlock(Span(FWorkspace.Spectrum, n), Excitation);
  FFFT.ForwardTransform(Span(FWorkspace.ExcitationSpectrum, n), Span(FWorkspace.Spectrum, n));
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
