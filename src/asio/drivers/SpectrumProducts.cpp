#include "asio/drivers/SpectrumProducts.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Bins per pass over the terms: the sums of a pass (2 KiB of them) stay in
// the first-level cache while every term streams through once.
constexpr TFrame kChunk = 256;

// Bins [From, To) of Sum += X * H, the pairs (Re, -Im) at k and Half + k.
// With re = Re and s = -Im: Re(XH) = xr hr - xs hs, -Im(XH) = xr hs + xs hr.
void AddProducts(float* Sum, const float* X, const float* H, TFrame Half, TFrame From, TFrame To) {
  float* sr = Sum;
  float* ss = Sum + Half;
  const float *xr = X, *xs = X + Half, *hr = H, *hs = H + Half;
  TFrame k = From;
#if defined(__SSE2__)
  for (; k + 4 <= To; k += 4) {
    const __m128 a = _mm_loadu_ps(xr + k), b = _mm_loadu_ps(xs + k);
    const __m128 c = _mm_loadu_ps(hr + k), d = _mm_loadu_ps(hs + k);
    const __m128 re = _mm_sub_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, d));
    const __m128 im = _mm_add_ps(_mm_mul_ps(a, d), _mm_mul_ps(b, c));
    _mm_storeu_ps(sr + k, _mm_add_ps(_mm_loadu_ps(sr + k), re));
    _mm_storeu_ps(ss + k, _mm_add_ps(_mm_loadu_ps(ss + k), im));
  }
#endif
  for (; k < To; ++k) {
    sr[k] += xr[k] * hr[k] - xs[k] * hs[k];
    ss[k] += xr[k] * hs[k] + xs[k] * hr[k];
  }
}
} // namespace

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
      AddProducts(Sum, X[q], H[q], half, from, to);
  }
  Sum[0] = dc;
  Sum[half] = nyquist;
}
