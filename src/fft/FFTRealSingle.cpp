#include "fft/FFTRealSingle.h"

#include <cassert>
#include <cstdint>

#include "fft/FFTTables.h"

namespace {

// The work area sits this many bytes past the block a transform reads,
// modulo 4 KiB. Large blocks from the allocator share their address modulo
// 4 KiB, and then a store to the work area at some offset stalls the loads
// from the other block at the same offset (4K aliasing): the first inverse
// pass, which reads the spectrum and writes the buffer, ran 40% slower so.
// 2176 = 34 cache lines keeps every pass's nearby offsets apart.
constexpr uintptr_t kWorkOffset = 2176;
constexpr int32_t kWorkSlack = 4096 / sizeof(float);

} // namespace

TFFTRealSingle::TFFTRealSingle() : TFFTRealSingle(8192) {}

TFFTRealSingle::TFFTRealSingle(int32_t Length) : TFFTReal(SingleWindows()) {
  SetFFTLength(Length);
}

void TFFTRealSingle::AdoptLength() {
  const auto tables = TFFTTables::Instance().Prepare<float>(FFTLength(), Order());
  FBitReversedLUT = tables.BitReversal;
  SetLength(FBuffer, int64_t{FFTLength()} + kWorkSlack);
  FPlan = {FFTLength(), Order(), FBitReversedLUT->LUT.data(), tables.Cosines, FBuffer.data()};
  FRoutines = BindKernelRoutines(Order(), BestKernels<TSingleKernels>());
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
  const auto source = reinterpret_cast<uintptr_t>(Source);
  const auto buffer = reinterpret_cast<uintptr_t>(FBuffer.data());
  const uintptr_t shift = (source + kWorkOffset - buffer) % 4096; // a multiple of sizeof(float)
  TSinglePlan plan = FPlan;
  plan.Work = FPlan.Work + shift / sizeof(float);
  return plan;
}
