#include "asio/drivers/LoopbackConvolver.h"

#include <algorithm>

#include "asio/drivers/DirectConvolution.h"

void TLoopbackConvolver::Prepare(std::span<const TSingleArray> Rooms, TFrame Delay,
                                 TFrame BlockSize, TFrame Longest) {
  FDelay = Delay;
  FBlock = BlockSize;
  TFrame taps = 0;
  for (const TSingleArray& room : Rooms)
    taps = std::max(taps, static_cast<TFrame>(room.size()));
  FDirectTaps = taps <= kDirectTaps ? taps : 0;
  FDirectRooms.assign(static_cast<std::size_t>(FDirectTaps) * Rooms.size(), 0.0f);
  for (std::size_t c = 0; c < Rooms.size(); ++c)
    std::copy_n(Rooms[c].begin(), std::min<TFrame>(FDirectTaps, Rooms[c].size()),
                FDirectRooms.begin() + static_cast<std::ptrdiff_t>(c * FDirectTaps));
  FDirectSum.assign(static_cast<std::size_t>(BlockSize), 0.0f);
  const std::vector<TPartitionLevel> plan =
      FDirectTaps > 0 ? std::vector<TPartitionLevel>{} : PlanPartitions(taps, BlockSize, Longest);
  FLevels.clear();
  FLevels.resize(plan.size());
  TFrame frame = FDirectTaps, ahead = FBlock;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    FLevels[i].Prepare(Rooms, plan[i], BlockSize);
    frame = std::max(frame, 2 * plan[i].Block);
    ahead = std::max(ahead, plan[i].Start + plan[i].Block);
  }
  // A level adds up to Start + Block past the buffer it works in.
  FHeard.assign(Rooms.size(), THeardRing{});
  for (THeardRing& heard : FHeard)
    heard.SetSpan(ahead + 2 * BlockSize);
  // The oldest frame sample needed lies Delay + frame - BlockSize before
  // the next one played.
  FRing = 1;
  while (FRing < frame + Delay + BlockSize)
    FRing *= 2;
  FPlayed.assign(static_cast<std::size_t>(2 * FRing), 0.0f);
  Clear();
}

void TLoopbackConvolver::Clear() {
  std::fill(FPlayed.begin(), FPlayed.end(), 0.0f);
  for (THeardRing& heard : FHeard)
    heard.Clear();
  for (TLevelConvolver& level : FLevels)
    level.Clear();
  FTime = 0;
  FSoundUntil = 0;
}

void TLoopbackConvolver::Render(float* In, TFrame Channel) const {
  FHeard[static_cast<std::size_t>(Channel)].Read(FTime, In, FBlock);
}

void TLoopbackConvolver::Push(const float* Out) {
  // The time is a multiple of the block, which divides the ring.
  float* played = FPlayed.data() + (FTime & (FRing - 1));
  std::copy_n(Out, FBlock, played);
  std::copy_n(Out, FBlock, played + FRing);
  for (TFrame j = FBlock; j-- > 0;)
    if (Out[j] != 0.0f) {
      FSoundUntil = FTime + j + 1;
      break;
    }
  for (THeardRing& heard : FHeard)
    heard.Erase(FTime, FBlock);
  FTime += FBlock;
  // The next block hears the delayed output up to FTime + FBlock: played
  // by now, since Delay >= FBlock.
  RenderDirect();
  const TFrame end = FTime + FBlock;
  for (TLevelConvolver& level : FLevels) {
    const TFrame length = 2 * level.Level().Block;
    level.Advance(end, level.StartsBlock(end) ? DelayedFrame(end, length) : nullptr, FHeard);
  }
}

const float* TLoopbackConvolver::DelayedFrame(TFrame End, TFrame Length) const {
  const TFrame first = End - Length - FDelay;
  if (FSoundUntil <= first) return nullptr;
  return FPlayed.data() + (first & (FRing - 1));
}

void TLoopbackConvolver::RenderDirect() {
  if (FDirectTaps == 0) return;
  // The window of past output the next block hears.
  const TFrame first = FTime - FDelay - (FDirectTaps - 1);
  if (FSoundUntil <= first) return;
  const float* window = FPlayed.data() + (first & (FRing - 1));
  for (std::size_t c = 0; c < FHeard.size(); ++c) {
    std::fill(FDirectSum.begin(), FDirectSum.end(), 0.0f);
    AddDirectConvolution(FDirectSum.data(), window,
                         FDirectRooms.data() + static_cast<std::ptrdiff_t>(c * FDirectTaps),
                         FDirectTaps, FBlock);
    FHeard[c].Add(FTime, FDirectSum.data(), FBlock);
  }
}
