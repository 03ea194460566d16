#pragma once
// One loop of the simulated device: what an output channel played comes back
// Delay samples later through a room, one impulse response per room channel
// (each an input that hears this output).
//
// A non-uniformly partitioned FFT convolution (PartitionPlan.h): the room's
// head in partitions of the buffer size, later stretches in longer ones
// whose work is spread over the buffers they last. The output's spectra are
// made once per partition size and serve every room channel. Its result
// equals the direct convolution within float round-off, from the first
// buffer on. Rooms of up to kDirectTaps taps are convolved directly: that is
// cheaper, and a room of one tap (a gain) stays exact.
//
// Prepare on the window thread (it allocates); Clear, Render and Push on the
// device's thread, where they neither allocate nor lock.
#include <span>
#include <vector>

#include "asio/drivers/HeardRing.h"
#include "asio/drivers/LevelConvolver.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

inline constexpr TFrame kDirectTaps = 32;

class TLoopbackConvolver {
public:
  // Rooms (at least one) are copied; Delay >= BlockSize, so that every
  // block hears only blocks played before it; BlockSize a power of two.
  // Longest caps the partition size (BlockSize gives the uniform partition).
  void Prepare(std::span<const TSingleArray> Rooms, TFrame Delay, TFrame BlockSize,
               TFrame Longest = kLongestPartition);
  void Prepare(const TSingleArray& Room, TFrame Delay, TFrame BlockSize) {
    Prepare({&Room, 1}, Delay, BlockSize);
  }
  // Silence before time 0; the next block starts at time 0.
  void Clear();
  // In[0 .. BlockSize): what room channel Channel (below Channels()) hears
  // in the block starting now.
  void Render(float* In, TFrame Channel = 0) const;
  // The block just played at the current time; time moves on by BlockSize,
  // and the work of the next block is done.
  void Push(const float* Out);

  TFrame Channels() const { return static_cast<TFrame>(FHeard.size()); }

private:
  // The 2 Block samples of the output, delayed, that end at End; nullptr
  // when they are all zero.
  const float* DelayedFrame(TFrame End, TFrame Length) const;
  void RenderDirect();

  TFrame FDelay = 0;
  TFrame FBlock = 0;
  // Short rooms: their taps [channel][tap], and a block to sum into.
  TFrame FDirectTaps = 0;
  std::vector<float> FDirectRooms;
  std::vector<float> FDirectSum;
  // Long rooms: one convolver per partition size.
  std::vector<TLevelConvolver> FLevels;
  std::vector<THeardRing> FHeard; // one per room channel
  // What was played: every sample stored twice, Ring (a power of two)
  // apart, so that any window of up to Ring samples is contiguous.
  std::vector<float> FPlayed;
  TFrame FRing = 0;
  TFrame FTime = 0;
  // Time after the last non-zero output sample.
  TFrame FSoundUntil = 0;
};
