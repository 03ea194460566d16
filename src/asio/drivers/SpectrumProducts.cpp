#include "asio/drivers/SpectrumProducts.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "asio/drivers/SpectrumProductsKernels.h"
#include "asio/drivers/SpectrumProductsPass.h"

namespace {
// Bins per pass over the terms: the sums of a pass (2 KiB of them) stay in
// the first-level cache while every term streams through once.
constexpr TFrame kChunk = 256;

#if defined(__SSE2__)
struct TBaselineLanes {
  using Reg = __m128;
  static constexpr TFrame W = 4;
  static Reg Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, Reg v) { _mm_storeu_ps(p, v); }
  static Reg Add(Reg a, Reg b) { return _mm_add_ps(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
};
#else
struct TBaselineLanes {
  using Reg = float;
  static constexpr TFrame W = 1;
  static Reg Load(const float* p) { return *p; }
  static void Store(float* p, Reg v) { *p = v; }
  static Reg Add(Reg a, Reg b) { return a + b; }
  static Reg Sub(Reg a, Reg b) { return a - b; }
  static Reg Mul(Reg a, Reg b) { return a * b; }
};
#endif

using TAddProducts = void (*)(float*, const float*, const float*, TFrame, TFrame, TFrame);

// The widest form the processor runs, chosen once.
TAddProducts BestAddProducts() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return AddProductsAvx2;
#endif
  return AddProductsBaseline;
}
// Chosen before main, so that no call pays for the choice or its guard.
const TAddProducts gAddProducts = BestAddProducts();
} // namespace

void AddProductsBaseline(float* Sum, const float* X, const float* H, TFrame Half, TFrame From,
                         TFrame To) {
  AddProductsPass<TBaselineLanes>(Sum, X, H, Half, From, To);
}

void AddSpectrumProducts(float* Sum, const float* const* X, const float* const* H, TFrame Count,
                         TFrame Length) {
  const TFrame half = Length / 2;
  // The pairing below takes DC and Nyquist (at 0 and Half) for one complex
  // bin; their real sums are made apart and put back afterwards.
  float dc = Sum[0], nyquist = Sum[half];
  for (TFrame q = 0; q < Count; ++q) {
    dc += X[q][0] * H[q][0];
    nyquist += X[q][half] * H[q][half];
  }
  for (TFrame from = 0; from < half; from += kChunk) {
    const TFrame to = std::min(half, from + kChunk);
    for (TFrame q = 0; q < Count; ++q)
      gAddProducts(Sum, X[q], H[q], half, from, to);
  }
  Sum[0] = dc;
  Sum[half] = nyquist;
}
