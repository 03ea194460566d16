#include "asio/drivers/DirectConvolution.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Acc[j] += Gain * Y[j] for j < Count, in the order a plain loop takes, so
// the vector and the scalar forms agree to the bit.
void AddScaled(float* Acc, const float* Y, float Gain, TFrame Count) {
  TFrame j = 0;
#if defined(__SSE2__)
  const __m128 g = _mm_set1_ps(Gain);
  for (; j + 4 <= Count; j += 4) {
    const __m128 product = _mm_mul_ps(g, _mm_loadu_ps(Y + j));
    _mm_storeu_ps(Acc + j, _mm_add_ps(_mm_loadu_ps(Acc + j), product));
  }
#endif
  for (; j < Count; ++j)
    Acc[j] += Gain * Y[j];
}
} // namespace

void AddDirectConvolution(float* In, const float* Window, const float* Room, TFrame Taps,
                          TFrame Count) {
  for (TFrame k = 0; k < Taps; ++k)
    if (Room[k] != 0.0f) AddScaled(In, Window + (Taps - 1 - k), Room[k], Count);
}
