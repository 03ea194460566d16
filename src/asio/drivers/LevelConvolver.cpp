#include "asio/drivers/LevelConvolver.h"

#include <algorithm>

#include "asio/drivers/SpectrumProducts.h"

namespace {
// A transform's cost in partition products, for spreading a block's work
// evenly over its buffers: 6.5 to 7.5 for 512 ... 32768 points, measured
// with the AVX2 products.
constexpr TFrame kTransformCost = 7;
} // namespace

// The work of a block, in order: item 0 transforms the frame; then for each
// channel, Count items add one partition's product each and one more
// transforms the sum back and adds it to what the channel hears.
namespace {
TFrame Items(TFrame Channels, TFrame Count) {
  return 1 + Channels * (Count + 1);
}
TFrame TotalCost(TFrame Channels, TFrame Count) {
  return kTransformCost + Channels * (Count + kTransformCost);
}
} // namespace

void TLevelConvolver::Prepare(std::span<const TSingleArray> Rooms, const TPartitionLevel& Level,
                              TFrame BufferSize) {
  FLevel = Level;
  FChannels = static_cast<TFrame>(Rooms.size());
  FBuffers = Level.Block / BufferSize;
  const TFrame n = Length();
  const auto size = [](TFrame Count) { return static_cast<std::size_t>(Count); };
  FFFT = std::make_unique<TFFTRealSingle>(static_cast<int32_t>(n));
  FInput.assign(size(Level.Count * n), 0.0f);
  FInputSilent.assign(size(Level.Count), 1);
  FRoom.assign(size(FChannels * Level.Count * n), 0.0f);
  FRoomSilent.assign(size(FChannels * Level.Count), 1);
  FSum.assign(size(n), 0.0f);
  FTime.assign(size(n), 0.0f);
  FX.assign(size(Level.Count), nullptr);
  FH.assign(size(Level.Count), nullptr);

  const float scale = 1.0f / static_cast<float>(n); // exact: n is a power of two
  for (TFrame c = 0; c < FChannels; ++c) {
    const TSingleArray& room = Rooms[size(c)];
    for (TFrame p = 0; p < Level.Count; ++p) {
      const TFrame first = Level.Start + p * Level.Block;
      const TFrame last = std::min<TFrame>(first + Level.Block, static_cast<TFrame>(room.size()));
      std::fill(FTime.begin(), FTime.end(), 0.0f);
      bool silent = true;
      for (TFrame k = first; k < last; ++k) {
        FTime[size(k - first)] = room[size(k)] * scale;
        silent = silent && room[size(k)] == 0.0f;
      }
      const TFrame at = c * Level.Count + p;
      FRoomSilent[size(at)] = silent;
      if (!silent)
        FFFT->ForwardTransform({FRoom.data() + at * n, size(n)}, {FTime.data(), size(n)});
    }
  }
  Clear();
}

void TLevelConvolver::Clear() {
  std::fill(FInputSilent.begin(), FInputSilent.end(), 1);
  FNewest = 0;
  FItem = Items(FChannels, FLevel.Count); // nothing pending
  FDone = 0;
  FSumStarted = false;
}

void TLevelConvolver::Advance(TFrame End, const float* Frame, std::span<THeardRing> Heard) {
  const TFrame count = FLevel.Count;
  const TFrame buffer = FLevel.Block / FBuffers;
  const TFrame phase = (End % FLevel.Block) / buffer;
  if (phase == 0) {
    FBlockEnd = End;
    FItem = 0;
    FDone = 0;
  }
  // The share of the block's work due by the end of this buffer; all of it
  // by the last.
  const TFrame total = TotalCost(FChannels, count);
  const TFrame target = ((phase + 1) * total + FBuffers - 1) / FBuffers;
  const TFrame items = Items(FChannels, count);
  while (FItem < items && FDone < target) {
    if (FItem == 0) {
      Transform(Frame);
      FDone += kTransformCost;
      ++FItem;
      continue;
    }
    const TFrame channel = (FItem - 1) / (count + 1);
    const TFrame partition = (FItem - 1) % (count + 1);
    if (partition < count) {
      const TFrame last = std::min(count, partition + (target - FDone));
      AddProducts(channel, partition, last);
      FDone += last - partition;
      FItem += last - partition;
    } else {
      Finish(channel, Heard);
      FDone += kTransformCost;
      ++FItem;
    }
  }
}

void TLevelConvolver::Transform(const float* Frame) {
  FNewest = (FNewest + 1) % FLevel.Count;
  const auto at = static_cast<std::size_t>(FNewest);
  FInputSilent[at] = Frame == nullptr;
  if (!Frame) return;
  const auto n = static_cast<std::size_t>(Length());
  FFFT->ForwardTransform({FInput.data() + at * n, n}, {Frame, n});
}

void TLevelConvolver::AddProducts(TFrame Channel, TFrame First, TFrame Last) {
  const TFrame n = Length(), count = FLevel.Count;
  if (First == 0) FSumStarted = false;
  TFrame terms = 0;
  for (TFrame p = First; p < Last; ++p) {
    const TFrame slot = (FNewest - p + count) % count; // the block p before the newest
    const TFrame part = Channel * count + p;
    if (FInputSilent[static_cast<std::size_t>(slot)] || FRoomSilent[static_cast<std::size_t>(part)])
      continue;
    FX[static_cast<std::size_t>(terms)] = FInput.data() + slot * n;
    FH[static_cast<std::size_t>(terms)] = FRoom.data() + part * n;
    ++terms;
  }
  if (terms == 0) return;
  if (!FSumStarted) std::fill(FSum.begin(), FSum.end(), 0.0f);
  FSumStarted = true;
  AddSpectrumProducts(FSum.data(), FX.data(), FH.data(), terms, n);
}

void TLevelConvolver::Finish(TFrame Channel, std::span<THeardRing> Heard) {
  if (!FSumStarted) return; // nothing but silence reached this channel
  FSumStarted = false;
  const auto n = static_cast<std::size_t>(Length());
  FFFT->InverseTransform({FSum.data(), n}, {FTime.data(), n});
  // Overlap-save: the first half wrapped around; the second is the block.
  const TFrame block = FLevel.Block;
  Heard[static_cast<std::size_t>(Channel)].Add(FBlockEnd - block + FLevel.Start,
                                               FTime.data() + block, block);
}
