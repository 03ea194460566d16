#pragma once
// Bit-reversal tables of the real FFT and the entries of their shared cache.
#include <cstdint>
#include <memory>
#include <vector>

// Entry k holds k with its lowest Bits bits in reversed order.
struct TBitReversedLUT {
  explicit TBitReversedLUT(int32_t Bits);
  std::vector<int32_t> LUT;
};

// One cache entry: the transform length it serves and the table it owns.
struct TLUTListObject {
  explicit TLUTListObject(int32_t Length);
  int32_t Length;
  std::unique_ptr<TBitReversedLUT> BitReversedLUT;
};

// Bits of the table for a transform length: the halvings that bring it to 2,
// plus one (2 -> 1, 4 -> 2, ...); a length of 1 has 0 bits.
int32_t BitReversalBits(int32_t Length);
