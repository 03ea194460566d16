// Every kernel set the processor runs, of both precisions, must give the plain
// routines' results bit for bit (the vector sets only reorder and widen the
// same butterflies), and so meet FFTW's results within the transforms'
// bounds; the choice among the sets falls back to what the processor has.
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "FFTOracle.h"
#include "fft/FFTTables.h"
#include "fft/SDKernels.h"
#include "fft/SingleKernels.h"

namespace {

constexpr double kFloatEps = std::numeric_limits<float>::epsilon();
constexpr double kDoubleEps = std::numeric_limits<double>::epsilon();

// What differs between the precisions: the plan and the forward's oracle.
struct TSingle {
  using Set = TSingleKernels;
  static TSinglePlan Plan(int32_t N, int32_t Order, std::byte* Work) {
    const auto tables = TFFTTables::Instance().Prepare<float>(N, Order);
    return {N, Order, tables.BitReversal->LUT.data(), tables.Cosines,
            reinterpret_cast<float*>(Work)};
  }
  // 32-bit stages.
  static std::vector<double> ForwardReference(const std::vector<float>& x) {
    return FFTOracle::Forward(x);
  }
  static constexpr double kForwardEps = kFloatEps;
};

struct TSD {
  using Set = TSDKernels;
  static TSDPlan Plan(int32_t N, int32_t Order, std::byte* Work) {
    const auto tables = TFFTTables::Instance().Prepare<double>(N, Order);
    return {N,
            Order,
            tables.BitReversal->LUT.data(),
            tables.Cosines,
            reinterpret_cast<double*>(Work),
            reinterpret_cast<float*>(Work)};
  }
  // 64-bit stages: held to double rounding against extended precision.
  static std::vector<double> ForwardReference(const std::vector<float>& x) {
    return FFTOracle::ForwardExtended(x);
  }
  static constexpr double kForwardEps = kDoubleEps;
};

template <typename P>
class KernelSets : public testing::Test {
public:
  using Set = typename P::Set;
  using Spectrum = typename Set::TSpectrum;

  struct TRun {
    std::vector<Spectrum> Frequency;
    std::vector<float> Time;
  };

  // The forward of x and the inverse of F, by Kernels' routines for 2^Order.
  static TRun Transform(const Set& Kernels, int32_t Order, const std::vector<float>& x,
                        const std::vector<Spectrum>& F) {
    const int32_t n = int32_t{1} << Order;
    const auto work = std::make_unique<std::byte[]>(n * sizeof(Spectrum));
    const auto plan = P::Plan(n, Order, work.get());
    const auto routines = BindKernelRoutines(Order, Kernels);
    TRun run{std::vector<Spectrum>(n), std::vector<float>(n)};
    routines.Forward(plan, run.Frequency.data(), x.data());
    routines.Inverse(plan, run.Time.data(), F.data());
    return run;
  }

  template <typename T>
  static bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
  }

  static void ExpectSameAsPlain(int32_t Order, const std::vector<float>& x,
                                const std::vector<Spectrum>& F, const std::string& Case) {
    const TRun plain = Transform(PlainKernels<Set>(), Order, x, F);
    for (const Set* set : SupportedKernels<Set>()) {
      const TRun run = Transform(*set, Order, x, F);
      EXPECT_TRUE(SameBits(run.Frequency, plain.Frequency))
          << set->Name << " forward N=" << x.size() << " " << Case;
      EXPECT_TRUE(SameBits(run.Time, plain.Time))
          << set->Name << " inverse N=" << x.size() << " " << Case;
    }
  }
};

struct TPrecisionName {
  template <typename P>
  static std::string GetName(int) {
    return std::is_same_v<P, TSingle> ? "Single" : "SD";
  }
};

using TPrecisions = testing::Types<TSingle, TSD>;
TYPED_TEST_SUITE(KernelSets, TPrecisions, TPrecisionName);

TYPED_TEST(KernelSets, EverySetMatchesThePlainRoutinesBitForBit) {
  using Spectrum = typename TestFixture::Spectrum;
  ASSERT_EQ(SupportedKernels<typename TestFixture::Set>().front(),
            &PlainKernels<typename TestFixture::Set>());
  for (int32_t order = 0; order <= 21; ++order) {
    const int32_t n = int32_t{1} << order;
    TestFixture::ExpectSameAsPlain(order, FFTOracle::RandomBlock<float>(n, 100 + order),
                                   FFTOracle::RandomBlock<Spectrum>(n, 200 + order), "random");
  }
}

// Values that take other paths through the arithmetic, placed in one block
// each: they must pass through the same operations in every set. Given as
// doubles; the 32-bit blocks round them.
struct TSpecialCase {
  const char* Name;
  std::vector<std::pair<int32_t, double>> Values; // index, value
};

const TSpecialCase kSpecialCases[] = {
    // Signed zeros, a subnormal and an infinity, whose NaNs (inf - inf) are
    // all the default one.
    {"zeros, subnormal, infinity",
     {{0, -0.0}, {37, -0.0}, {74, -0.0}, {100, 1e-42}, {313, INFINITY}}},
    // A positive NaN with a payload in its high bits (which a 32-bit store
    // keeps), passed on by every operation it meets.
    {"NaN with payload", {{77, std::bit_cast<double>(uint64_t{0x7ff8'9000'0000'0000})}}},
    // Near the top of the 32-bit range: sums overflow in 32 bits; in the
    // 64-bit spectrum they do not, but the inverse's 32-bit stores do.
    {"large", {{3, 3e38}, {4, -3e38}, {300, 1e39}, {301, -1e300}}},
    // Halfway between neighbouring floats (ties to even), and far below the
    // 32-bit range: the rounding of 64-bit results to 32-bit storage.
    {"ties and tiny",
     {{5, 1 + 0x1p-24}, {6, 3 * 0x1p-25}, {9, 1e-40}, {10, 1e-50}, {400, 0x1p-149}}},
};

TYPED_TEST(KernelSets, SpecialValuesMatchToo) {
  using Spectrum = typename TestFixture::Spectrum;
  // Unstaged and staged tiles; 2^10 covers an odd count of passes after them.
  for (int32_t order : {10, 16}) {
    const int32_t n = int32_t{1} << order;
    for (const TSpecialCase& c : kSpecialCases) {
      std::vector<float> x = FFTOracle::RandomBlock<float>(n, 7);
      std::vector<Spectrum> F = FFTOracle::RandomBlock<Spectrum>(n, 8);
      for (const auto& [index, value] : c.Values) {
        x[index] = static_cast<float>(value);
        F[index] = static_cast<Spectrum>(value);
        F[n / 2 + index] = static_cast<Spectrum>(value); // the imaginary half too
      }
      TestFixture::ExpectSameAsPlain(order, x, F, c.Name);
    }
  }
}

// The transform tests of TFFTRealSingle and TFFTRealSD, for every set rather
// than the best one only.
TYPED_TEST(KernelSets, EverySetMatchesFFTW) {
  using Spectrum = typename TestFixture::Spectrum;
  for (int32_t n : FFTOracle::TestedLengths()) {
    const int32_t order = std::countr_zero(static_cast<uint32_t>(n));
    const auto x = FFTOracle::RandomBlock<float>(n, 17 + n);
    const auto F = FFTOracle::RandomBlock<Spectrum>(n, 29 + n);
    const std::vector<double> spectrum = TypeParam::ForwardReference(x);
    const std::vector<double> signal = FFTOracle::Inverse(F);
    for (const auto* set : SupportedKernels<typename TestFixture::Set>()) {
      const auto run = TestFixture::Transform(*set, order, x, F);
      EXPECT_LE(FFTOracle::RelativeError(run.Frequency, spectrum),
                FFTOracle::ErrorBound(TypeParam::kForwardEps, n))
          << set->Name << " forward N=" << n;
      EXPECT_LE(FFTOracle::RelativeError(run.Time, signal), FFTOracle::ErrorBound(kFloatEps, n))
          << set->Name << " inverse N=" << n;
    }
  }
}

// Feature sets with the sets they allow, each the fallback of the next.
struct TSelectionCase {
  TVectorFeatures Features;
  std::vector<std::string> Names;
};

const TSelectionCase kSelectionCases[] = {
    {{false, false}, {"plain", "sse2"}},
    {{true, false}, {"plain", "sse2", "avx2"}},
    {{false, true}, {"plain", "sse2"}}, // AVX-512 without AVX2 is not a processor we serve
    {{true, true}, {"plain", "sse2", "avx2", "avx512"}},
};

TYPED_TEST(KernelSets, SelectionFallsBackToWhatTheProcessorHas) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "only the plain set exists here";
#endif
  using Set = typename TestFixture::Set;
  const TVectorFeatures& detected = DetectedVectorFeatures();
  int tried = 0;
  for (const TSelectionCase& c : kSelectionCases) {
    // A set may be looked at only where the processor has its instructions.
    if ((c.Features.Avx2 && !detected.Avx2) || (c.Features.Avx512 && !detected.Avx512)) continue;
    ++tried;
    const auto sets = KernelSetsFor<Set>(c.Features);
    ASSERT_EQ(sets.size(), c.Names.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
      EXPECT_EQ(sets[i]->Name, c.Names[i]);
      EXPECT_EQ(sets[i]->Fallback, i == 0 ? nullptr : sets[i - 1]) << sets[i]->Name;
    }
    // Each order is bound to the first set down the chain that takes it.
    for (const Set* set : sets) {
      for (int32_t order = 4; order <= 21; ++order) {
        const Set* expected = set;
        while (order < expected->MinOrder)
          expected = expected->Fallback;
        const auto routines = BindKernelRoutines(order, *set);
        EXPECT_EQ(routines.Forward,
                  order % 2 != 0 ? expected->ForwardOddOrder : expected->ForwardEvenOrder)
            << set->Name << " order " << order;
        EXPECT_EQ(routines.Inverse, expected->Inverse) << set->Name << " order " << order;
      }
    }
  }
  EXPECT_GE(tried, 1);
  EXPECT_EQ(SupportedKernels<Set>(), KernelSetsFor<Set>(detected));
  EXPECT_EQ(&BestKernels<Set>(), SupportedKernels<Set>().back());
}

// The features against the flags the kernel reports, which it clears where
// the system does not save the registers' state.
TEST(VectorFeatures, AgreeWithTheKernelsCpuFlags) {
#if !defined(__x86_64__) || !defined(__linux__)
  GTEST_SKIP() << "the flags are read from Linux's /proc/cpuinfo on x86-64";
#endif
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  ASSERT_EQ(line.rfind("flags", 0), 0u) << "no flags line in /proc/cpuinfo";
  std::istringstream words(line.substr(line.find(':') + 1));
  std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
  const auto has = [&](const char* Flag) { return flags.count(Flag) != 0; };
  EXPECT_EQ(DetectedVectorFeatures().Avx2, has("avx2"));
  EXPECT_EQ(DetectedVectorFeatures().Avx512, has("avx512f") && has("avx512dq") && has("avx512vl"));
}

} // namespace
