// Every kernel set the processor runs must give the plain routines' results
// bit for bit: the vector sets only reorder and widen the same butterflies.
#include "fft/SingleKernels.h"

#include <cstring>

#include <gtest/gtest.h>

#include "FFTOracle.h"
#include "fft/FFTTables.h"

namespace {

struct TRun {
  std::vector<float> Spectrum, Signal;
};

TRun Transform(const TSingleKernels& Kernels, int32_t Order, const std::vector<float>& x,
               const std::vector<float>& F) {
  const int32_t n = int32_t{1} << Order;
  const auto tables = TFFTTables::Instance().Prepare<float>(n, Order);
  std::vector<float> work(n);
  const TSinglePlan plan{n, Order, tables.BitReversal->LUT.data(), tables.Cosines, work.data()};
  const TSingleRoutines routines = BindSingleRoutines(Order, Kernels);
  TRun run{std::vector<float>(n), std::vector<float>(n)};
  routines.Forward(plan, run.Spectrum.data(), x.data());
  routines.Inverse(plan, run.Signal.data(), F.data());
  return run;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(SingleKernels, EverySetMatchesThePlainRoutinesBitForBit) {
  const auto sets = SupportedSingleKernels();
  ASSERT_EQ(sets.front(), &PlainSingleKernels());
  for (int32_t order = 0; order <= 21; ++order) {
    const int32_t n = int32_t{1} << order;
    const auto x = FFTOracle::RandomBlock<float>(n, 100 + order);
    const auto F = FFTOracle::RandomBlock<float>(n, 200 + order);
    const TRun plain = Transform(PlainSingleKernels(), order, x, F);
    for (const TSingleKernels* set : sets) {
      const TRun run = Transform(*set, order, x, F);
      EXPECT_TRUE(SameBits(run.Spectrum, plain.Spectrum)) << set->Name << " forward N=" << n;
      EXPECT_TRUE(SameBits(run.Signal, plain.Signal)) << set->Name << " inverse N=" << n;
    }
  }
}

// Zeros of both signs, infinities and NaNs pass through the same operations.
TEST(SingleKernels, SpecialValuesMatchToo) {
  const int32_t order = 10, n = 1 << order;
  std::vector<float> x = FFTOracle::RandomBlock<float>(n, 7);
  for (int32_t i = 0; i < n; i += 37)
    x[i] = -0.0f;
  x[100] = 1e-42f;
  x[513] = std::numeric_limits<float>::infinity();
  const TRun plain = Transform(PlainSingleKernels(), order, x, x);
  for (const TSingleKernels* set : SupportedSingleKernels()) {
    const TRun run = Transform(*set, order, x, x);
    EXPECT_TRUE(SameBits(run.Spectrum, plain.Spectrum)) << set->Name;
    EXPECT_TRUE(SameBits(run.Signal, plain.Signal)) << set->Name;
  }
}

TEST(SingleKernels, TheBestSetIsTheLastSupported) {
  EXPECT_EQ(&BestSingleKernels(), SupportedSingleKernels().back());
#if defined(__x86_64__)
  EXPECT_GE(SupportedSingleKernels().size(), 2u) << "SSE2 is part of x86-64";
#endif
}

} // namespace
