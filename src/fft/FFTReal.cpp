#include "fft/FFTReal.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "signal/LevelConversions.h"

TFFTReal::TFFTReal(const TWindowTable& Windows) : FWindows(Windows) {
  SetWindowMode(TWindowMode::wmRectangular);
}

void TFFTReal::SetFFTLength(int32_t Value) {
  if (Value < 1 || Value > (int32_t{1} << 30) || (Value & (Value - 1)) != 0)
    throw std::invalid_argument("FFT length " + std::to_string(Value) +
                                " is not a power of two from 1 to 1073741824; "
                                "pad the block to the next power of two");
  if (Value == FFFTLength) return;
  FFFTLength = Value;
  FOrder = static_cast<int32_t>(std::floor(std::log(static_cast<double>(Value)) / Ln2 + 0.5));
  AdoptLength();
  if (OnSizeChanged) OnSizeChanged(this);
}

void TFFTReal::SetWindowMode(TWindowMode Value) {
  FWindowMode = Value;
  if (const auto& window = FWindows[static_cast<int>(Value)]) {
    FWindowRoutine = window->Routine;
    FWindowFactor = window->Factor;
  }
}

void TFFTReal::MultiplyByWindow(std::span<float> Block) const {
  CheckBlocks(Block.size(), Block.size());
  FWindowRoutine(Block.data(), FFFTLength);
}

void TFFTReal::RescaleByLength(std::span<float> Block) const {
  CheckBlocks(Block.size(), Block.size());
  // 1/N of a power of two is exact in 32 bits, so the float product is the
  // extended-precision product rounded once, and it vectorises.
  const float scale = static_cast<float>(1.0L / FFFTLength);
  for (int32_t i = 0; i < FFFTLength; ++i)
    Block[i] *= scale;
}

void TFFTReal::CheckBlocks(std::size_t First, std::size_t Second) const {
  const auto n = static_cast<std::size_t>(FFFTLength);
  if (First < n || Second < n)
    throw std::invalid_argument("FFT block of " + std::to_string(First < Second ? First : Second) +
                                " entries is shorter than FFTLength " + std::to_string(n) +
                                "; size every block to FFTLength");
}
