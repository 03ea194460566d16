#include "measurement/Deconvolver.h"

#include <algorithm>
#include <stdexcept>

#include "measurement/SpectralDivision.h"

namespace {
std::span<float> Span(const std::unique_ptr<float[]>& Block, int32_t N) {
  return {Block.get(), static_cast<std::size_t>(N)};
}
} // namespace

void PadBlock(std::span<float> Block, std::span<const float> Samples) {
  if (Samples.size() > Block.size())
    throw std::invalid_argument("a signal longer than its transform block");
  std::copy(Samples.begin(), Samples.end(), Block.begin());
  std::fill(Block.begin() + static_cast<std::ptrdiff_t>(Samples.size()), Block.end(), 0.0f);
}

TDeconvolver::TDeconvolver(TFFTRealSingle& FFT, std::span<const float> Excitation)
    : FFFT(FFT),
      // Written in full by the transforms: no zero fill.
      FExcitationSpectrum(std::make_unique_for_overwrite<float[]>(FFT.FFTLength())),
      FSpectrum(std::make_unique_for_overwrite<float[]>(FFT.FFTLength())),
      FExcitationTask([this, Excitation] {
        const int32_t n = FFFT.FFTLength();
        TFFTRealSingle fft(n);
        const auto block = std::make_unique_for_overwrite<float[]>(n);
        PadBlock(Span(block, n), Excitation);
        fft.ForwardTransform(Span(FExcitationSpectrum, n), Span(block, n));
      }) {}

void TDeconvolver::SetGear(std::span<const float> GearBlock) {
  FGearSpectrum.resize(static_cast<std::size_t>(FFFT.FFTLength()));
  FFFT.ForwardTransform(FGearSpectrum, GearBlock);
}

void TDeconvolver::Respond(std::span<const float> Recording, bool Gear, std::span<float> Block) {
  const int32_t n = FFFT.FFTLength();
  const std::span<float> y = Span(FSpectrum, n);
  PadBlock(Block.first(static_cast<std::size_t>(n)), Recording);
  FFFT.ForwardTransform(y, Block);
  FExcitationTask.Wait();
  DivideSpectra(y, Span(FExcitationSpectrum, n));
  if (Gear && !FGearSpectrum.empty()) DivideSpectra(y, FGearSpectrum);
  FFFT.InverseTransform(y, Block);
  FFFT.RescaleByLength(Block);
}
