#include "asio/drivers/PartitionPlan.h"

namespace {
// Each level is this many times longer than the one before and holds
// 2 kGrowth - 2 partitions unless it is the last: then the next starts at
// 2 (kGrowth N) - 2 BufferSize when this one started at 2 N - 2 BufferSize.
constexpr TFrame kGrowth = 4;
constexpr TFrame kPartitionsPerLevel = 2 * kGrowth - 2;
} // namespace

std::vector<TPartitionLevel> PlanPartitions(TFrame Taps, TFrame BufferSize, TFrame Longest) {
  std::vector<TPartitionLevel> levels;
  TFrame start = 0, block = BufferSize;
  while (start < Taps) {
    const TFrame left = Taps - start;
    if (block * kGrowth > Longest || left <= kPartitionsPerLevel * block) {
      levels.push_back({block, (left + block - 1) / block, start});
      break;
    }
    levels.push_back({block, kPartitionsPerLevel, start});
    start += kPartitionsPerLevel * block;
    block *= kGrowth;
  }
  return levels;
}
