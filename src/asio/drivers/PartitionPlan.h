#pragma once
// How a room's impulse response is cut for the partitioned convolution: the
// head in blocks of the buffer size, each later stretch in blocks four times
// longer than the one before, up to a longest block. A block of N samples is
// computed a slice per buffer over the N / BufferSize buffers after its
// input is complete, so its stretch must start at least 2 N - 2 BufferSize
// taps into the room: six blocks of each size make that start exactly.
// Long blocks cost far less per tap (one transform serves N samples), short
// ones keep the head within the buffer. Any thread.
#include <vector>

#include "signal/Frames.h"

struct TPartitionLevel {
  TFrame Block; // samples per partition; its transforms are 2 Block long
  TFrame Count; // partitions
  TFrame Start; // first tap of the first partition
};

inline constexpr TFrame kLongestPartition = 16384;

// Levels covering Taps taps, from BufferSize (a power of two) up to
// max(BufferSize, Longest); the last level takes all the taps left. Taps 0
// gives none. Longest = BufferSize gives the uniform partition.
std::vector<TPartitionLevel> PlanPartitions(TFrame Taps, TFrame BufferSize,
                                            TFrame Longest = kLongestPartition);
