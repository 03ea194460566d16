#include "fft/FFTRealSD.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "fft/FFTTables.h"

TFFTRealSD::TFFTRealSD() : TFFTRealSD(8192) {}

TFFTRealSD::TFFTRealSD(int32_t Length) : TFFTReal(SDWindows()) {
  SetFFTLength(Length);
}

void TFFTRealSD::AdoptLength() {
  const auto tables = TFFTTables::Instance().Prepare<double>(FFTLength(), Order());
  FBitReversedLUT = tables.BitReversal;
  FWork.Resize(static_cast<std::size_t>(FFTLength()) * sizeof(double));
  FPlan = {FFTLength(), Order(), FBitReversedLUT->LUT.data(), tables.Cosines, nullptr, nullptr};
  FRoutines = BindKernelRoutines(Order(), ChosenKernels<TSDKernels>());
}

void TFFTRealSD::ForwardTransform(std::span<double> FrequencyBlock,
                                  std::span<const float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  FRoutines.Forward(PlanBeside(TimeBlock.data()), FrequencyBlock.data(), TimeBlock.data());
}

void TFFTRealSD::InverseTransform(std::span<const double> FrequencyBlock,
                                  std::span<float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  FRoutines.Inverse(PlanBeside(FrequencyBlock.data()), TimeBlock.data(), FrequencyBlock.data());
}

TSDPlan TFFTRealSD::PlanBeside(const void* Source) const {
  // The bytes of the work area provide storage in which float and double
  // objects come into being as the stages write them.
  void* storage = FWork.Beside(Source);
  TSDPlan plan = FPlan;
  plan.Work = static_cast<double*>(storage);
  plan.SingleWork = static_cast<float*>(storage);
  return plan;
}

void TFFTRealSD::SpectrumToMagnitudeDB(std::span<const double> Spectrum,
                                       std::span<double> Magnitude) const {
  const int32_t n = FFTLength(), half = n / 2;
  CheckBlocks(Spectrum.size(), Spectrum.size());
  if (Magnitude.size() < static_cast<std::size_t>(half) + 1)
    throw std::invalid_argument("magnitude block of " + std::to_string(Magnitude.size()) +
                                " entries is shorter than FFTLength / 2 + 1 = " +
                                std::to_string(half + 1) + "; size it to the bin count");
  static const double log10Of2 = std::log10(2.0);
  const auto db = [](double Amplitude) { return 20.0 * (std::log2(Amplitude + 1e-20) * log10Of2); };
  Magnitude[0] = db(std::abs(Spectrum[0]));
  for (int32_t k = 1; k < half; ++k)
    Magnitude[k] =
        db(std::sqrt(Spectrum[k] * Spectrum[k] + Spectrum[half + k] * Spectrum[half + k]));
  Magnitude[half] = db(std::abs(Spectrum[half]));
}
