#pragma once
// One loop of the simulated device: what an output channel played comes back
// Delay samples later through the room's impulse response.
//
// Prepare on the window thread; Clear, Render and Push on the device's
// thread, where they neither allocate nor lock. The convolution is direct
// (time domain), with a fast path when the window of past output it needs is
// silent; a partitioned FFT convolution can take its place once the
// project's own FFT is in.
#include <cstdint>
#include <vector>

#include "signal/SampleArrays.h"

class TLoopbackConvolver {
public:
  // Room must outlive the convolver; Delay >= BlockSize, so that every block
  // hears only blocks played before it.
  void Prepare(const TSingleArray& Room, int32_t Delay, int32_t BlockSize);
  // Silence before time 0; the next block starts at time 0.
  void Clear();
  // In[0 .. BlockSize): the room's answer for the block starting now.
  void Render(float* In) const;
  // The block just played at the current time; time moves on by BlockSize.
  void Push(const float* Out);

private:
  const float* FRoom = nullptr;
  int32_t FTaps = 0;
  int32_t FDelay = 0;
  int32_t FBlock = 0;
  // Every sample is stored twice, Ring (a power of two) apart, so that any
  // window of up to Ring samples is contiguous.
  std::vector<float> FHistory;
  int64_t FRing = 0;
  int64_t FTime = 0;
  // Time after the last non-zero output sample.
  int64_t FSoundUntil = 0;
};
