#pragma once
// Sixteen float and eight double lanes in AVX-512 registers for the vector
// kernels; include only from files compiled with -mavx512f -mavx512dq
// -mavx512vl and without FMA contraction (it would round differently from the
// other sets). Anonymous like the other lanes.
//
// GCC 12 takes the deliberately undefined sources inside many AVX-512
// intrinsics for uninitialised variables; the warning points into its header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

#include "fft/Avx2Lanes.h"
#include "fft/VectorInline.h"

namespace {

// Steps of 128-bit lanes across two registers: the even ones of a, of b, and
// the odd ones.
constexpr int kEvenQuarters = _MM_SHUFFLE(2, 0, 2, 0);
constexpr int kOddQuarters = _MM_SHUFFLE(3, 1, 3, 1);

struct TDouble8 {
  using Real = double;
  using Reg = __m512d;
  using Float = TFloat8;
  static constexpr int32_t W = 8;
  static Reg FromFloat(__m256 v) { return _mm512_cvtps_pd(v); }
  static __m256 ToFloat(Reg v) { return _mm512_cvtpd_ps(v); }
  static Reg Load(const double* p) { return _mm512_loadu_pd(p); }
  static Reg Load(const float* p) { return _mm512_cvtps_pd(_mm256_loadu_ps(p)); }
  static void Store(double* p, Reg v) { _mm512_storeu_pd(p, v); }
  static void Store(float* p, Reg v) { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
  static Reg RoundToFloat(Reg v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
  static Reg Reverse(Reg v) {
    return _mm512_permutexvar_pd(_mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), v);
  }
  static Reg Add(Reg a, Reg b) { return _mm512_add_pd(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm512_sub_pd(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm512_mul_pd(a, b); }
  static Reg Set1(double v) { return _mm512_set1_pd(v); }
  // Pairs within each 128-bit lane, then the lanes.
  static void Transpose(Reg* r) {
    Reg t[8];
    ZEZAVO_UNROLL
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm512_unpacklo_pd(r[i], r[i + 1]);
      t[i + 1] = _mm512_unpackhi_pd(r[i], r[i + 1]);
    }
    // t[2i + k], lane L: rows 2i and 2i+1 of column 2L + k.
    ZEZAVO_UNROLL
    for (int k = 0; k < 2; ++k) {
      const Reg even0 = _mm512_shuffle_f64x2(t[k], t[2 + k], kEvenQuarters);
      const Reg odd0 = _mm512_shuffle_f64x2(t[k], t[2 + k], kOddQuarters);
      const Reg even1 = _mm512_shuffle_f64x2(t[4 + k], t[6 + k], kEvenQuarters);
      const Reg odd1 = _mm512_shuffle_f64x2(t[4 + k], t[6 + k], kOddQuarters);
      r[k] = _mm512_shuffle_f64x2(even0, even1, kEvenQuarters);
      r[4 + k] = _mm512_shuffle_f64x2(even0, even1, kOddQuarters);
      r[2 + k] = _mm512_shuffle_f64x2(odd0, odd1, kEvenQuarters);
      r[6 + k] = _mm512_shuffle_f64x2(odd0, odd1, kOddQuarters);
    }
  }
};

struct TFloat16 {
  using Real = float;
  using Double = TDouble8; // its halves widened
  using Reg = __m512;
  static constexpr int32_t W = 16;
  static Reg Load(const float* p) { return _mm512_loadu_ps(p); }
  static void Store(float* p, Reg v) { _mm512_storeu_ps(p, v); }
  static Reg Reverse(Reg v) {
    return _mm512_permutexvar_ps(
        _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), v);
  }
  static Reg Add(Reg a, Reg b) { return _mm512_add_ps(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm512_sub_ps(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm512_mul_ps(a, b); }
  static Reg Set1(float v) { return _mm512_set1_ps(v); }
  static __m512d WidenLow(Reg v) { return _mm512_cvtps_pd(_mm512_castps512_ps256(v)); }
  static __m512d WidenHigh(Reg v) { return _mm512_cvtps_pd(_mm512_extractf32x8_ps(v, 1)); }
  static Reg Narrow(__m512d Low, __m512d High) {
    return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(Low)), _mm512_cvtpd_ps(High),
                              1);
  }
  static void Transpose(Reg* r) {
    Reg t[16], s[16];
    ZEZAVO_UNROLL
    for (int i = 0; i < 16; i += 2) {
      t[i] = _mm512_unpacklo_ps(r[i], r[i + 1]);
      t[i + 1] = _mm512_unpackhi_ps(r[i], r[i + 1]);
    }
    ZEZAVO_UNROLL
    for (int i = 0; i < 16; i += 4) {
      s[i] = _mm512_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
      s[i + 1] = _mm512_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
      s[i + 2] = _mm512_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
      s[i + 3] = _mm512_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    // s[4i + k], lane L: rows 4i ... 4i+3 of column 4L + k.
    ZEZAVO_UNROLL
    for (int k = 0; k < 4; ++k) {
      const Reg even0 = _mm512_shuffle_f32x4(s[k], s[4 + k], kEvenQuarters);
      const Reg odd0 = _mm512_shuffle_f32x4(s[k], s[4 + k], kOddQuarters);
      const Reg even1 = _mm512_shuffle_f32x4(s[8 + k], s[12 + k], kEvenQuarters);
      const Reg odd1 = _mm512_shuffle_f32x4(s[8 + k], s[12 + k], kOddQuarters);
      r[k] = _mm512_shuffle_f32x4(even0, even1, kEvenQuarters);
      r[8 + k] = _mm512_shuffle_f32x4(even0, even1, kOddQuarters);
      r[4 + k] = _mm512_shuffle_f32x4(odd0, odd1, kEvenQuarters);
      r[12 + k] = _mm512_shuffle_f32x4(odd0, odd1, kOddQuarters);
    }
  }
};

} // namespace
