// Four bins at a time in double-precision AVX2 lanes; the rest one by one.
// Built with -mavx2 -mno-fma -ffp-contract=off.
#include <immintrin.h>

#include "measurement/SpectralBins.h"

void DivideBinsAvx2(float* Y, const float* X, std::size_t H, std::size_t First, std::size_t Last) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 infinity = _mm_castsi128_ps(_mm_set1_epi32(0x7f800000));
  std::size_t k = First;
  for (; k + 4 <= Last; k += 4) {
    const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(Y + k));
    const __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(Y + H + k));
    const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(X + k));
    const __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(X + H + k));
    const __m128 denFloat =
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(c, c), _mm256_mul_pd(d, d)));
    const __m128 nonzero = _mm_cmp_ps(denFloat, _mm_setzero_ps(), _CMP_NEQ_OQ);
    // A zero denominator divides by 1 instead; its bin is cleared below.
    const __m256d denDouble = _mm256_cvtps_pd(denFloat);
    const __m256d den = _mm256_blendv_pd(
        one, denDouble, _mm256_cmp_pd(denDouble, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    const __m128 re = _mm256_cvtpd_ps(
        _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(a, c), _mm256_mul_pd(b, d)), den));
    const __m128 im = _mm256_cvtpd_ps(
        _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(b, c), _mm256_mul_pd(a, d)), den));
    // Finite: |v| below infinity (false for NaN).
    const __m128 keep = _mm_and_ps(
        nonzero, _mm_and_ps(_mm_cmp_ps(_mm_and_ps(re, magnitude), infinity, _CMP_LT_OQ),
                            _mm_cmp_ps(_mm_and_ps(im, magnitude), infinity, _CMP_LT_OQ)));
    _mm_storeu_ps(Y + k, _mm_and_ps(keep, re));
    _mm_storeu_ps(Y + H + k, _mm_and_ps(keep, im));
  }
  for (; k < Last; ++k)
    DivideBin(Y, X, H, k);
}
