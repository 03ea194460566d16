#include "chart/ColumnExtremes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>

namespace {
template <typename Value>
TColumnExtremes PlainScan(const Value* X, std::size_t Count) {
  TColumnExtremes e{0, 0};
  for (std::size_t i = 1; i < Count; ++i) {
    if (X[i] > X[e.Highest]) e.Highest = i;
    if (X[i] < X[e.Lowest]) e.Lowest = i;
  }
  return e;
}
} // namespace

namespace {
// The level |X[i] + 1e-20| in double precision.
inline double Level(const float* X, std::size_t i) {
  return std::fabs(static_cast<double>(X[i]) + 1e-20);
}

// The plain scan of Value(0 ... Count).
template <typename ValueAt>
TColumnExtremes PlainScanOf(std::size_t Count, ValueAt Value) {
  TColumnExtremes e{0, 0};
  double high = Value(0), low = high;
  for (std::size_t i = 1; i < Count; ++i) {
    const double v = Value(i);
    if (v > high) {
      high = v;
      e.Highest = i;
    }
    if (v < low) {
      low = v;
      e.Lowest = i;
    }
  }
  return e;
}

#if defined(__SSE2__)
// Values i ... i + 3 in two pairs.
struct TQuad {
  __m128d Low, High;
};

// As the float search: the extremes four values at a time (two chains, so
// that their latencies overlap), then the first value equal to each; with a
// NaN, the plain scan. Quad(i) loads values i ... i + 3, Value(i) one.
template <typename QuadAt, typename ValueAt>
TColumnExtremes VectorScanOf(std::size_t Count, QuadAt Quad, ValueAt Value) {
  if (Count < 16) return PlainScanOf(Count, Value);
  const TQuad first = Quad(0);
  __m128d high0 = first.Low, low0 = high0, high1 = first.High, low1 = high1;
  __m128d unordered = _mm_or_pd(_mm_cmpunord_pd(high0, high0), _mm_cmpunord_pd(high1, high1));
  std::size_t i = 4;
  for (; i + 4 <= Count; i += 4) {
    const TQuad v = Quad(i);
    high0 = _mm_max_pd(high0, v.Low);
    low0 = _mm_min_pd(low0, v.Low);
    high1 = _mm_max_pd(high1, v.High);
    low1 = _mm_min_pd(low1, v.High);
    unordered = _mm_or_pd(
        unordered, _mm_or_pd(_mm_cmpunord_pd(v.Low, v.Low), _mm_cmpunord_pd(v.High, v.High)));
  }
  double highs[2], lows[2];
  _mm_storeu_pd(highs, _mm_max_pd(high0, high1));
  _mm_storeu_pd(lows, _mm_min_pd(low0, low1));
  double h = highs[1] > highs[0] ? highs[1] : highs[0];
  double l = lows[1] < lows[0] ? lows[1] : lows[0];
  bool nan = _mm_movemask_pd(unordered) != 0;
  for (; i < Count; ++i) {
    const double v = Value(i);
    nan = nan || v != v;
    h = v > h ? v : h;
    l = v < l ? v : l;
  }
  if (nan) return PlainScanOf(Count, Value);
  const __m128d wantHigh = _mm_set1_pd(h), wantLow = _mm_set1_pd(l);
  const auto mask = [](__m128d Low, __m128d High, __m128d Want) {
    return _mm_movemask_pd(_mm_cmpeq_pd(Low, Want)) | _mm_movemask_pd(_mm_cmpeq_pd(High, Want))
                                                          << 2;
  };
  std::size_t highest = Count, lowest = Count;
  for (i = 0; i + 4 <= Count && (highest == Count || lowest == Count); i += 4) {
    const TQuad v = Quad(i);
    const int atHigh = mask(v.Low, v.High, wantHigh), atLow = mask(v.Low, v.High, wantLow);
    if (highest == Count && atHigh) highest = i + static_cast<std::size_t>(__builtin_ctz(atHigh));
    if (lowest == Count && atLow) lowest = i + static_cast<std::size_t>(__builtin_ctz(atLow));
  }
  for (; i < Count; ++i) {
    if (highest == Count && Value(i) == h) highest = i;
    if (lowest == Count && Value(i) == l) lowest = i;
  }
  return {highest, lowest};
}
#endif
} // namespace

TColumnExtremes FindColumnExtremes(const double* X, std::size_t Count) {
  const auto value = [X](std::size_t i) { return X[i]; };
#if defined(__SSE2__)
  const auto quad = [X](std::size_t i) {
    return TQuad{_mm_loadu_pd(X + i), _mm_loadu_pd(X + i + 2)};
  };
  return VectorScanOf(Count, quad, value);
#else
  return PlainScanOf(Count, value);
#endif
}

TColumnExtremes FindPowerExtremes(const float* X, std::size_t Count) {
  const auto value = [X](std::size_t i) { return Level(X, i); };
#if defined(__SSE2__)
  const __m128d tiny = _mm_set1_pd(1e-20), sign = _mm_set1_pd(-0.0);
  const auto quad = [&](std::size_t i) {
    const __m128 four = _mm_loadu_ps(X + i);
    const auto level = [&](__m128 Two) {
      return _mm_andnot_pd(sign, _mm_add_pd(_mm_cvtps_pd(Two), tiny));
    };
    return TQuad{level(four), level(_mm_movehl_ps(four, four))};
  };
  return VectorScanOf(Count, quad, value);
#else
  return PlainScanOf(Count, value);
#endif
}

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
