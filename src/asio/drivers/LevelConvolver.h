#pragma once
// One partition size of the loop's convolution (see PartitionPlan.h): the
// spectra of the last Count blocks of the delayed output, every room
// channel's partitions of this size, and the work of one block spread over
// the buffers that block lasts. Uniformly partitioned overlap-save: a
// block's heard part is the last Block samples of the inverse transform of
// sum over p of X[now - p] H[p].
//
// Prepare on the window thread (it allocates); Clear and Advance on the
// device's thread, where they neither allocate nor lock.
#include <memory>
#include <span>
#include <vector>

#include "asio/drivers/HeardRing.h"
#include "asio/drivers/PartitionPlan.h"
#include "fft/FFTRealSingle.h"
#include "signal/SampleArrays.h"

class TLevelConvolver {
public:
  // The partitions of Level cut from each of Rooms (taps beyond a room are
  // zero); BufferSize divides Level.Block.
  void Prepare(std::span<const TSingleArray> Rooms, const TPartitionLevel& Level,
               TFrame BufferSize);
  // No sound before time 0; no work pending.
  void Clear();

  // True when the delayed output's block of this size ends at End, so that
  // Advance reads its frame.
  bool StartsBlock(TFrame End) const { return End % FLevel.Block == 0; }
  // The work of the buffer whose part of the delayed output ends at End (a
  // multiple of the buffer size). When StartsBlock(End), Frame holds the
  // 2 Block samples that end there, or is nullptr when they are all zero.
  // A block's heard samples are added to Heard[c] (one ring per room
  // channel) for the times End - Block + Start ... End + Start, by the last
  // buffer of the block at the latest.
  void Advance(TFrame End, const float* Frame, std::span<THeardRing> Heard);

  const TPartitionLevel& Level() const { return FLevel; }

private:
  TFrame Length() const { return 2 * FLevel.Block; }
  void Transform(const float* Frame);
  void AddProducts(TFrame Channel, TFrame First, TFrame Last);
  void Finish(TFrame Channel, std::span<THeardRing> Heard);

  TPartitionLevel FLevel{};
  TFrame FChannels = 0;
  TFrame FBuffers = 1; // buffers per block
  std::unique_ptr<TFFTRealSingle> FFFT;
  // Spectra of the delayed output, a ring of Count; FNewest is the last.
  std::vector<float> FInput;
  std::vector<char> FInputSilent;
  TFrame FNewest = 0;
  // Spectra of the room's partitions [channel][partition], scaled by
  // 1 / Length so that the inverse transform gives the samples.
  std::vector<float> FRoom;
  std::vector<char> FRoomSilent;
  // The block in progress: its end, the next work item and the cost done.
  TFrame FBlockEnd = 0;
  TFrame FItem = 0;
  TFrame FDone = 0;
  std::vector<float> FSum;
  bool FSumStarted = false;
  std::vector<float> FTime;
  std::vector<const float*> FX, FH;
};
