// The SSE variant set: the same arithmetic as the plain routines, four
// samples per operation, with the plain routine for the tail. SSE2 is part of
// every x86-64 processor; other builds compile nothing here.
#include "asio/SampleConversionRoutines.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <limits>

namespace conversion {

void OutInt32LSBSSE(const float* Source, void* Dest, int32_t Count) {
  auto* d = static_cast<int32_t*>(Dest);
  const __m128d scale = _mm_set1_pd(2147483647.0);
  const __m128d high = _mm_set1_pd(2147483647.0);
  const __m128d low = _mm_set1_pd(-2147483648.0);
  int32_t i = 0;
  for (; i + 4 <= Count; i += 4) {
    const __m128 x = _mm_loadu_ps(Source + i);
    // Widen to double, scale, saturate (a NaN takes the second operand of
    // min: High) and round under the default mode (nearest, ties to even).
    __m128d a = _mm_mul_pd(_mm_cvtps_pd(x), scale);
    __m128d b = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), scale);
    a = _mm_max_pd(_mm_min_pd(a, high), low);
    b = _mm_max_pd(_mm_min_pd(b, high), low);
    const __m128i v = _mm_unpacklo_epi64(_mm_cvtpd_epi32(a), _mm_cvtpd_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
  }
  if (i < Count) OutInt32LSB(Source + i, d + i, Count - i);
}

void LimitHardSSE(float* Data, int32_t Count) {
  const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
  const __m128i one = _mm_set1_epi32(0x3F800000);
  int32_t i = 0;
  for (; i + 16 <= Count; i += 16) {
    for (int k = 0; k < 16; k += 4) {
      float* p = Data + i + k;
      const __m128i bits = _mm_castps_si128(_mm_loadu_ps(p));
      // The masked magnitude is non-negative, so the signed compare orders
      // it as the plain routine's unsigned one does.
      const __m128i over = _mm_cmpgt_epi32(_mm_and_si128(bits, magnitude), one);
      const __m128i limited = _mm_or_si128(_mm_andnot_si128(magnitude, bits), one);
      const __m128i result =
          _mm_or_si128(_mm_and_si128(over, limited), _mm_andnot_si128(over, bits));
      _mm_storeu_ps(p, _mm_castsi128_ps(result));
    }
  }
  if (i < Count) LimitHardPlain(Data + i, Count - i);
}

void LimitSoftSSE(float* Data, int32_t Count) {
  // The plain routine's arithmetic in double precision, two samples per
  // operation: x capped at the largest float (a NaN takes the cap, then the
  // ordered-compare mask turns it into silence).
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d largest = _mm_set1_pd(std::numeric_limits<float>::max());
  const __m128d three = _mm_set1_pd(3.0);
  const __m128d six = _mm_set1_pd(6.0);
  const __m128d two = _mm_set1_pd(2.0);
  const auto limit = [&](__m128d x) {
    const __m128d a = _mm_min_pd(_mm_andnot_pd(sign, x), largest);
    const __m128d signed_a = _mm_or_pd(a, _mm_and_pd(sign, x));
    const __m128d t = _mm_add_pd(three, a);
    const __m128d y =
        _mm_div_pd(_mm_mul_pd(_mm_mul_pd(two, signed_a), t), _mm_add_pd(six, _mm_mul_pd(a, t)));
    return _mm_and_pd(y, _mm_cmpord_pd(x, x));
  };
  int32_t i = 0;
  for (; i + 4 <= Count; i += 4) {
    const __m128 x = _mm_loadu_ps(Data + i);
    const __m128 low = _mm_cvtpd_ps(limit(_mm_cvtps_pd(x)));
    const __m128 high = _mm_cvtpd_ps(limit(_mm_cvtps_pd(_mm_movehl_ps(x, x))));
    _mm_storeu_ps(Data + i, _mm_movelh_ps(low, high));
  }
  if (i < Count) LimitSoftPlain(Data + i, Count - i);
}

} // namespace conversion
#endif
