#include "fft/FFTRealSingle.h"

#include <cassert>

#include "fft/FFTTables.h"

TFFTRealSingle::TFFTRealSingle() : TFFTRealSingle(8192) {}

TFFTRealSingle::TFFTRealSingle(int32_t Length) : TFFTReal(SingleWindows()) {
  SetFFTLength(Length);
}

void TFFTRealSingle::AdoptLength() {
  const auto tables = TFFTTables::Instance().Prepare<float>(FFTLength(), Order());
  FBitReversedLUT = tables.BitReversal;
  SetLength(FBuffer, FFTLength());
  FPlan = {FFTLength(), Order(), FBitReversedLUT->LUT.data(), tables.Cosines, FBuffer.data()};
  FRoutines = BindSingleRoutines(Order(), BestSingleKernels());
}

void TFFTRealSingle::ForwardTransform(std::span<float> FrequencyBlock,
                                      std::span<const float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  assert(FrequencyBlock.data() != TimeBlock.data());
  FRoutines.Forward(FPlan, FrequencyBlock.data(), TimeBlock.data());
}

void TFFTRealSingle::InverseTransform(std::span<const float> FrequencyBlock,
                                      std::span<float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  assert(FrequencyBlock.data() != TimeBlock.data());
  FRoutines.Inverse(FPlan, TimeBlock.data(), FrequencyBlock.data());
}
