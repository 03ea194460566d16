#pragma once
// Four float and two double lanes in SSE2 registers for the vector kernels.
// Each including file compiles them with its own instruction set (legacy SSE
// or VEX), hence the anonymous namespace.
#include <emmintrin.h>

#include <cstdint>

namespace {

// Float storage is read and written through conversions, exact one way and
// rounding to nearest the other, as a cast does.
struct TDouble2 {
  using Real = double;
  using Reg = __m128d;
  static constexpr int32_t W = 2;
  static Reg Load(const double* p) { return _mm_loadu_pd(p); }
  static Reg Load(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }
  static void Store(double* p, Reg v) { _mm_storeu_pd(p, v); }
  static void Store(float* p, Reg v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
  }
  static Reg RoundToFloat(Reg v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
  static Reg Reverse(Reg v) { return _mm_shuffle_pd(v, v, 1); }
  static Reg Add(Reg a, Reg b) { return _mm_add_pd(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm_mul_pd(a, b); }
  static Reg Set1(double v) { return _mm_set1_pd(v); }
  static void Transpose(Reg* r) {
    const Reg t0 = _mm_unpacklo_pd(r[0], r[1]), t1 = _mm_unpackhi_pd(r[0], r[1]);
    r[0] = t0;
    r[1] = t1;
  }
};

struct TFloat4 {
  using Real = float;
  using Double = TDouble2; // its halves widened
  using Reg = __m128;
  static constexpr int32_t W = 4;
  static Reg Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, Reg v) { _mm_storeu_ps(p, v); }
  static Reg Reverse(Reg v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
  static Reg Add(Reg a, Reg b) { return _mm_add_ps(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
  static Reg Set1(float v) { return _mm_set1_ps(v); }
  static __m128d WidenLow(Reg v) { return _mm_cvtps_pd(v); }
  static __m128d WidenHigh(Reg v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
  static Reg Narrow(__m128d Low, __m128d High) {
    return _mm_movelh_ps(_mm_cvtpd_ps(Low), _mm_cvtpd_ps(High));
  }
  static void Transpose(Reg* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
};

} // namespace
