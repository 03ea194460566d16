#include "asio/drivers/LoopbackConvolver.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Acc[j] += Gain * Y[j] for j < Count, in the order a plain loop takes, so
// the vector and the scalar forms agree to the bit.
void AddScaled(float* Acc, const float* Y, float Gain, int32_t Count) {
  int32_t j = 0;
#if defined(__SSE2__)
  const __m128 g = _mm_set1_ps(Gain);
  for (; j + 16 <= Count; j += 16) {
    for (int k = 0; k < 16; k += 4) {
      const __m128 product = _mm_mul_ps(g, _mm_loadu_ps(Y + j + k));
      _mm_storeu_ps(Acc + j + k, _mm_add_ps(_mm_loadu_ps(Acc + j + k), product));
    }
  }
#endif
  for (; j < Count; ++j)
    Acc[j] += Gain * Y[j];
}
} // namespace

void TLoopbackConvolver::Prepare(const TSingleArray& Room, int32_t Delay, int32_t BlockSize) {
  FRoom = Room.data();
  FTaps = static_cast<int32_t>(Room.size());
  FDelay = Delay;
  FBlock = BlockSize;
  FRing = 1;
  while (FRing < int64_t{FTaps} + FDelay + FBlock)
    FRing *= 2;
  FHistory.assign(static_cast<std::size_t>(2 * FRing), 0.0f);
  Clear();
}

void TLoopbackConvolver::Clear() {
  std::fill(FHistory.begin(), FHistory.end(), 0.0f);
  FTime = 0;
  FSoundUntil = 0;
}

void TLoopbackConvolver::Render(float* In) const {
  std::fill_n(In, FBlock, 0.0f);
  // In[j] = sum over k of Room[k] * Out[now + j - Delay - k]: the window of
  // past output runs from First for Taps - 1 + Block samples.
  const int64_t first = FTime - FDelay - (FTaps - 1);
  if (FTaps == 0 || FSoundUntil <= first) return;
  const float* window = FHistory.data() + (first & (FRing - 1));
  for (int32_t k = 0; k < FTaps; ++k)
    if (FRoom[k] != 0.0f) AddScaled(In, window + (FTaps - 1 - k), FRoom[k], FBlock);
}

void TLoopbackConvolver::Push(const float* Out) {
  for (int32_t j = 0; j < FBlock; ++j) {
    const auto at = static_cast<std::size_t>((FTime + j) & (FRing - 1));
    FHistory[at] = Out[j];
    FHistory[at + static_cast<std::size_t>(FRing)] = Out[j];
    if (Out[j] != 0.0f) FSoundUntil = FTime + j + 1;
  }
  FTime += FBlock;
}
