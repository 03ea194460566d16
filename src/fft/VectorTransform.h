#pragma once
// The real FFT scheduled for vector units and caches. It performs exactly
// the butterflies of RealFFTStages, with the same operations in the same
// precision, and rounds to the same storage after every stage, so results
// are bit-identical to the plain routines; what changes is how they are
// visited:
// - Stages A, B and passes 3, 4 and 5 run together on tiles (VectorTiles.h).
// - The later passes (VectorPasses.h) run two per sweep through memory,
//   depth first: all passes of a cache-sized region are finished before the
//   next region, the longer passes after.
// Forward, the tiles read the time block into the work area, the later
// passes work there and the last sweep writes the spectrum block; inverse,
// the first sweep reads the spectrum into the 32-bit work area, the others
// work there, and the tiles write the time block. No final copy is needed.
//
// The lanes (VectorOps.h) are named by TLanes below. Include this only from
// a file compiled for their instructions.
#include <bit>
#include <cstdint>
#include <type_traits>

#include "fft/KernelPlans.h"
#include "fft/VectorPasses.h"
#include "fft/VectorTiles.h"

namespace {

// Blocks up to this many points run all their passes before the next block:
// they stay in a core's L2 cache.
constexpr int32_t kRegionPoints = int32_t{1} << 15;

// One step of the schedule: pass p alone, or passes p and p+1 together,
// over the blocks of [First, First + Count), on lanes V computing in C.
template <bool Forward, typename V, typename C, typename D, typename S>
void RunStep(D* Dst, const S* Src, const typename C::Real* Cosines, int32_t p, bool Pair,
             int32_t First, int32_t Count) {
  using K = TVectorPasses<V, C>;
  const int32_t n = int32_t{1} << p;
  const auto* Cos = CosineLevel(Cosines, p);
  if (Pair) {
    const auto* Cos1 = CosineLevel(Cosines, p + 1);
    for (int32_t b = First; b < First + Count; b += 4 * n) {
      if constexpr (Forward)
        K::ForwardPairBlock(Dst, Src, Cos, Cos1, b, n);
      else
        K::InversePairBlock(Dst, Src, Cos, Cos1, b, n);
    }
  } else {
    for (int32_t b = First; b < First + Count; b += 2 * n) {
      if constexpr (Forward)
        K::ForwardBlock(Dst, Src, Cos, b, n);
      else
        K::InverseBlock(Dst, Src, Cos, b, n);
    }
  }
}

// The lanes of a transform. Spectrum lanes SV load and store the spectrum
// and compute in its precision: the whole forward, and the inverse's first
// step, which reads the spectrum. The rest of the inverse works on the
// 32-bit work area in lanes WV and computes in C, the spectrum's precision.
template <typename SV, typename WV = SV, typename C = TSameLanes<WV>>
struct TLanes {
  using Spectrum = SV;
  using Work = WV;
  using WorkCalc = C;
};

// The whole transform. The passes after the tiles, P0 ... order-1, are
// grouped in pairs, with pass P0 alone when their count is odd.
template <typename L, typename Plan, int32_t Rows>
struct TVectorTransform {
  using SV = typename L::Spectrum;
  using WV = typename L::Work;
  using WC = typename L::WorkCalc;
  using Real = typename SV::Real;
  using Tiles = TVectorTiles<SV, Rows>;
  using InverseTiles = TVectorTiles<WV, Rows, WC>;
  static constexpr int32_t P0 = Tiles::kOrder;

  // One tile at least, of either lanes.
  static constexpr int32_t kMinOrder =
      P0 + std::countr_zero(static_cast<unsigned>(SV::W > WV::W ? SV::W : WV::W));

  // Whether lanes V fit the passes after tiles of Rows rows.
  template <typename V>
  static constexpr bool kFits = (1 << (P0 - 1)) >= TVectorPasses<V>::kMinHalf;
  static constexpr bool kLanesFit = kFits<SV> && kFits<WV>;

  // The 32-bit work area of the inverse. Not KernelPlans.h's InverseWork:
  // its copy built here, for this file's instructions, could be the one the
  // linker keeps for the plain routines.
  static float* InverseArea(const Plan& P) {
    if constexpr (std::is_same_v<Real, float>)
      return P.Work;
    else
      return P.SingleWork;
  }

  static bool OddPassCount(const Plan& P) { return (P.Order - P0) % 2 != 0; }

  // Where an odd count leaves a pass alone. In a transform that fits the
  // cache it is the longest pass, whose single block has few edge
  // butterflies to do one by one (pass P0 has two per 2^(P0+1) points);
  // in a longer one it is pass P0, which then runs within the cache-sized
  // regions instead of as a sweep of its own through the whole array.
  static bool SingleAtTop(const Plan& P) {
    return OddPassCount(P) && (int32_t{1} << P.Order) <= kRegionPoints;
  }
  static bool SingleAtBottom(const Plan& P) { return OddPassCount(P) && !SingleAtTop(P); }

  // ---- forward: steps named by their last pass, Top -----------------------
  // The tiles write the work area, every step but the last works in place
  // there, and the last one writes the spectrum: all other sweeps run on
  // the aligned work area, whatever the alignment of the caller's blocks.

  // (A lone pass at the top may also be the only one.)
  static int32_t FirstTop(const Plan& P) {
    return SingleAtBottom(P) || P.Order - 1 == P0 ? P0 : P0 + 1;
  }

  // The first pass of the step that ends with pass Top.
  static int32_t ForwardStepStart(const Plan& P, int32_t Top) {
    if (SingleAtTop(P) && Top == P.Order - 1) return Top;
    return SingleAtBottom(P) && Top == P0 ? P0 : Top - 1;
  }

  // The last pass of the step after the one that ends with Top.
  static int32_t NextTop(const Plan& P, int32_t Top) {
    return SingleAtTop(P) && Top == P.Order - 2 ? Top + 1 : Top + 2;
  }

  static void ForwardStep(const Plan& P, Real* F, int32_t Top, int32_t First, int32_t Count) {
    const int32_t start = ForwardStepStart(P, Top);
    Real* target = Top == P.Order - 1 ? F : P.Work;
    RunStep<true, SV, TSameLanes<SV>>(target, P.Work, P.Cosines, start, start != Top, First, Count);
  }

  // All steps up to the one ending with Top over the block of 2^(Top+1)
  // points at First, finishing each cache-sized part before the next.
  static void ForwardDepthFirst(const Plan& P, Real* F, int32_t First, int32_t Top) {
    const int32_t size = int32_t{2} << Top;
    if (size <= kRegionPoints) {
      for (int32_t top = FirstTop(P); top <= Top; top = NextTop(P, top))
        ForwardStep(P, F, top, First, size);
      return;
    }
    const int32_t start = ForwardStepStart(P, Top);
    const int32_t part = int32_t{1} << start; // the blocks the step combines
    if (start > P0)
      for (int32_t b = First; b < First + size; b += part)
        ForwardDepthFirst(P, F, b, start - 1);
    ForwardStep(P, F, Top, First, size);
  }

  static void Forward(const Plan& P, Real* F, const float* x) {
    Tiles::Forward(P, P.Work, x);
    ForwardDepthFirst(P, F, 0, P.Order - 1);
  }

  // ---- inverse: steps named by their first (highest) pass, High -----------

  // The last pass of the step that starts with pass High: pairs from the
  // top, with the pass left alone where SingleAtTop puts it.
  static int32_t InverseStepEnd(const Plan& P, int32_t High) {
    if (SingleAtTop(P) && High == P.Order - 1) return High;
    return High == P0 ? P0 : High - 1;
  }

  // The first step reads the spectrum into the work area, the others work in
  // place there, and the tiles read it into the time block.
  static void InverseStep(const Plan& P, const Real* F, int32_t High, int32_t First,
                          int32_t Count) {
    const int32_t end = InverseStepEnd(P, High);
    float* work = InverseArea(P);
    if (High == P.Order - 1)
      RunStep<false, SV, TSameLanes<SV>>(work, F, P.Cosines, end, end != High, First, Count);
    else
      RunStep<false, WV, WC>(work, work, P.Cosines, end, end != High, First, Count);
  }

  static void InverseDepthFirst(const Plan& P, const Real* F, int32_t First, int32_t High) {
    const int32_t size = int32_t{2} << High;
    if (size <= kRegionPoints) {
      for (int32_t high = High; high >= P0; high = InverseStepEnd(P, high) - 1)
        InverseStep(P, F, high, First, size);
      return;
    }
    InverseStep(P, F, High, First, size);
    const int32_t end = InverseStepEnd(P, High);
    const int32_t part = int32_t{1} << end;
    if (end > P0)
      for (int32_t b = First; b < First + size; b += part)
        InverseDepthFirst(P, F, b, end - 1);
  }

  static void Inverse(const Plan& P, float* x, const Real* F) {
    InverseDepthFirst(P, F, 0, P.Order - 1);
    InverseTiles::Inverse(P, x, InverseArea(P));
  }
};

// The kernel set of lanes L: transforms of order LongFrom and more (and at
// least one tile of 64 rows) use those, shorter ones tiles of 32 rows where
// the lanes fit the passes after them. With 16 registers, 32 rows spill
// less and serve short transforms better. Both parities take the same
// routine.
template <typename Set, typename L, int32_t LongFrom = 0>
Set VectorKernelSet(const char* Name, const Set* Fallback) {
  using Plan = typename Set::TPlan;
  using Long = TVectorTransform<L, Plan, 64>;
  static_assert(Long::kLanesFit);
  using Short = std::conditional_t<TVectorTransform<L, Plan, 32>::kLanesFit,
                                   TVectorTransform<L, Plan, 32>, Long>;
  static constexpr int32_t kLongFrom = LongFrom > Long::kMinOrder ? LongFrom : Long::kMinOrder;
  struct TRoutines {
    static void Forward(const Plan& P, typename Set::TSpectrum* F, const float* x) {
      (P.Order >= kLongFrom ? Long::Forward : Short::Forward)(P, F, x);
    }
    static void Inverse(const Plan& P, float* x, const typename Set::TSpectrum* F) {
      (P.Order >= kLongFrom ? Long::Inverse : Short::Inverse)(P, x, F);
    }
  };
  return {
      Name, Short::kMinOrder, Fallback, TRoutines::Forward, TRoutines::Forward, TRoutines::Inverse};
}

} // namespace
