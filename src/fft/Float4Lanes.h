#pragma once
// Four float lanes in SSE2 registers for the vector kernels. Each including
// file compiles them with its own instruction set (legacy SSE or VEX), hence
// the anonymous namespace.
#include <emmintrin.h>

#include <cstdint>

namespace {

struct TFloat4 {
  using Reg = __m128;
  struct Wide {
    __m128d Lo, Hi;
  };
  static constexpr int32_t W = 4;
  static Reg Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, Reg v) { _mm_storeu_ps(p, v); }
  static Reg Reverse(Reg v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
  static Reg Add(Reg a, Reg b) { return _mm_add_ps(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
  static Reg Set1(float v) { return _mm_set1_ps(v); }
  static Wide Widen(Reg v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
  static Reg Narrow(Wide v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.Lo), _mm_cvtpd_ps(v.Hi)); }
  static Wide WAdd(Wide a, Wide b) { return {_mm_add_pd(a.Lo, b.Lo), _mm_add_pd(a.Hi, b.Hi)}; }
  static Wide WSub(Wide a, Wide b) { return {_mm_sub_pd(a.Lo, b.Lo), _mm_sub_pd(a.Hi, b.Hi)}; }
  static Wide WMul(Wide a, Wide b) { return {_mm_mul_pd(a.Lo, b.Lo), _mm_mul_pd(a.Hi, b.Hi)}; }
  static Wide WSet1(double v) { return {_mm_set1_pd(v), _mm_set1_pd(v)}; }
  static void Transpose(Reg* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
};

} // namespace
