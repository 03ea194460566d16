#include "fft/BitReversedLUT.h"

#include <gtest/gtest.h>

namespace {

int32_t Reversed(int32_t k, int32_t bits) {
  int32_t r = 0;
  for (int32_t b = 0; b < bits; ++b)
    r |= ((k >> b) & 1) << (bits - 1 - b);
  return r;
}

TEST(BitReversedLUT, EntriesAreIndicesWithTheirBitsReversed) {
  for (int32_t bits = 0; bits <= 16; ++bits) {
    const TBitReversedLUT table(bits);
    ASSERT_EQ(table.LUT.size(), std::size_t{1} << bits);
    for (int32_t k = 0; k < (1 << bits); ++k)
      ASSERT_EQ(table.LUT[k], Reversed(k, bits)) << bits;
  }
}

TEST(BitReversedLUT, BitsOfALength) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {2, 1},      {4, 2},
                                               {8, 3}, {32768, 15}, {1 << 20, 20}};
  for (const auto& [length, bits] : cases)
    EXPECT_EQ(BitReversalBits(length), bits) << length;
  const TLUTListObject entry(1);
  EXPECT_EQ(entry.BitReversedLUT->LUT, std::vector<int32_t>{0});
}

} // namespace
