#include "chart/ColumnExtremes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
TColumnExtremes PlainScan(const float* X, std::size_t Count) {
  TColumnExtremes e{0, 0};
  for (std::size_t i = 1; i < Count; ++i) {
    if (X[i] > X[e.Highest]) e.Highest = i;
    if (X[i] < X[e.Lowest]) e.Lowest = i;
  }
  return e;
}
} // namespace

TColumnExtremes FindColumnExtremes(const float* X, std::size_t Count) {
#if defined(__SSE2__)
  if (Count < 16) return PlainScan(X, Count);
  // The greatest and least values in four lanes, and whether any is NaN.
  __m128 high = _mm_loadu_ps(X), low = high, unordered = _mm_cmpunord_ps(high, high);
  std::size_t i = 4;
  for (; i + 4 <= Count; i += 4) {
    const __m128 v = _mm_loadu_ps(X + i);
    high = _mm_max_ps(high, v);
    low = _mm_min_ps(low, v);
    unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(v, v));
  }
  float highs[4], lows[4];
  _mm_storeu_ps(highs, high);
  _mm_storeu_ps(lows, low);
  float h = highs[0], l = lows[0];
  for (int k = 1; k < 4; ++k) {
    h = highs[k] > h ? highs[k] : h;
    l = lows[k] < l ? lows[k] : l;
  }
  bool nan = _mm_movemask_ps(unordered) != 0;
  for (; i < Count; ++i) {
    nan = nan || X[i] != X[i];
    h = X[i] > h ? X[i] : h;
    l = X[i] < l ? X[i] : l;
  }
  // A NaN is never passed by the plain scan, and stops it as a first
  // sample: let the scan decide.
  if (nan) return PlainScan(X, Count);
  // Without NaN the scan stops at the first sample equal to the extreme
  // (-0 and +0 compare equal, as there).
  const __m128 wantHigh = _mm_set1_ps(h), wantLow = _mm_set1_ps(l);
  std::size_t highest = Count, lowest = Count;
  for (i = 0; i + 4 <= Count && (highest == Count || lowest == Count); i += 4) {
    const __m128 v = _mm_loadu_ps(X + i);
    const int atHigh = _mm_movemask_ps(_mm_cmpeq_ps(v, wantHigh));
    const int atLow = _mm_movemask_ps(_mm_cmpeq_ps(v, wantLow));
    if (highest == Count && atHigh) highest = i + static_cast<std::size_t>(__builtin_ctz(atHigh));
    if (lowest == Count && atLow) lowest = i + static_cast<std::size_t>(__builtin_ctz(atLow));
  }
  for (; i < Count; ++i) {
    if (highest == Count && X[i] == h) highest = i;
    if (lowest == Count && X[i] == l) lowest = i;
  }
  return {highest, lowest};
#else
  return PlainScan(X, Count);
#endif
}
