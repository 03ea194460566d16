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
  FWork.Resize(static_cast<std::size_t>(FFTLength()) * sizeof(float));
  FPlan = {FFTLength(), Order(), FBitReversedLUT->LUT.data(), tables.Cosines, nullptr};
  FRoutines = BindKernelRoutines(Order(), ChosenKernels<TSingleKernels>());
}

void TFFTRealSingle::ForwardTransform(std::span<float> FrequencyBlock,
                                      std::span<const float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  assert(FrequencyBlock.data() != TimeBlock.data());
  FRoutines.Forward(PlanBeside(TimeBlock.data()), FrequencyBlock.data(), TimeBlock.data());
}

void TFFTRealSingle::InverseTransform(std::span<const float> FrequencyBlock,
                                      std::span<float> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  assert(FrequencyBlock.data() != TimeBlock.data());
  FRoutines.Inverse(PlanBeside(FrequencyBlock.data()), TimeBlock.data(), FrequencyBlock.data());
}

TSinglePlan TFFTRealSingle::PlanBeside(const float* Source) const {
  // The bytes of the work area provide storage for the floats the stages
  // write there.
  TSinglePlan plan = FPlan;
  plan.Work = reinterpret_cast<float*>(FWork.Beside(Source));
  return plan;
}
