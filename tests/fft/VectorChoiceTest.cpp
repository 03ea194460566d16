// ZEZAVO_VECTOR's values against processors with and without the sets: a
// set is taken only where the processor runs it, and a refusal names what
// to set instead.
#include <string>

#include <gtest/gtest.h>

#include "fft/KernelSet.h"
#include "fft/SingleKernels.h"
#include "fft/VectorChoice.h"

namespace {

constexpr TVectorFeatures kSse2Only{false, false}, kAvx2{true, false}, kAvx512{true, true};

struct TChoiceCase {
  const char* Value;
  TVectorFeatures Features;
  TVectorSet Set;      // the set taken, or the fastest where refused
  const char* Refusal; // nullptr when taken; else a part of the message
};

#if defined(__x86_64__)
const TChoiceCase kChoiceCases[] = {
    {nullptr, kSse2Only, TVectorSet::Sse2, nullptr},
    {"", kAvx2, TVectorSet::Avx2, nullptr},
    {nullptr, kAvx512, TVectorSet::Avx512, nullptr},
    {"plain", kAvx512, TVectorSet::Plain, nullptr},
    {"sse2", kAvx512, TVectorSet::Sse2, nullptr},
    {"avx2", kAvx512, TVectorSet::Avx2, nullptr},
    {"avx512", kAvx512, TVectorSet::Avx512, nullptr},
    {"avx2", kAvx2, TVectorSet::Avx2, nullptr},
    {"avx512", kAvx2, TVectorSet::Avx2,
     "needs AVX-512 (F, DQ and VL) and AVX2, which this "
     "processor lacks. Use plain, sse2 or avx2"},
    {"avx2", kSse2Only, TVectorSet::Sse2,
     "needs AVX2, which this processor lacks. Use plain or "
     "sse2"},
    // AVX-512 without AVX2 is not a processor the sets serve.
    {"avx512", {false, true}, TVectorSet::Sse2, "lacks"},
    {"AVX2", kAvx512, TVectorSet::Avx512, "names no vector set. Use plain, sse2, avx2 or avx512"},
    {"fast", kAvx2, TVectorSet::Avx2, "this processor runs plain, sse2 or avx2"},
};
#endif

TEST(VectorChoice, TakesOnlyTheSetsTheProcessorRuns) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "only the plain set exists here";
#else
  for (const TChoiceCase& c : kChoiceCases) {
    const std::string value = c.Value ? c.Value : "(unset)";
    const TVectorChoice choice = ChooseVectorSet(c.Value, c.Features);
    EXPECT_EQ(VectorSetName(choice.Set), std::string(VectorSetName(c.Set))) << value;
    if (c.Refusal == nullptr) {
      EXPECT_EQ(choice.Error, "") << value;
    } else {
      EXPECT_NE(choice.Error.find(c.Refusal), std::string::npos) << value << ": " << choice.Error;
      EXPECT_NE(choice.Error.find("ZEZAVO_VECTOR=" + value), std::string::npos) << choice.Error;
    }
  }
#endif
}

// The transforms use the set of the process's choice, which is one the
// processor runs, in the order of the supported sets.
TEST(VectorChoice, TheTransformsUseTheChosenSet) {
  const TVectorChoice& choice = ProcessVectorChoice();
  const auto sets = SupportedKernels<TSingleKernels>();
  ASSERT_LT(static_cast<std::size_t>(choice.Set), sets.size());
  EXPECT_STREQ(ChosenKernels<TSingleKernels>().Name, VectorSetName(choice.Set));
  for (std::size_t i = 0; i < sets.size(); ++i)
    EXPECT_STREQ(sets[i]->Name, VectorSetName(static_cast<TVectorSet>(i)));
}

} // namespace
