#include "fft/FFTTables.h"
#include "fft/CosineTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "fft/FFTRealSingle.h"

namespace {

TEST(FFTTables, StartUpCacheHoldsTwoTo32768InOrder) {
  InitializeFFTTables();
  const std::vector<int32_t> lengths = TFFTTables::Instance().CachedLengths();
  ASSERT_GE(lengths.size(), 15u);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(lengths[i], 2 << i);
}

// No other test of this executable uses 2^22 points, so its entry is new.
TEST(FFTTables, LongLengthIsAddedOnFirstUseAndShared) {
  constexpr int32_t kLength = 1 << 22;
  auto& tables = TFFTTables::Instance();
  const auto before = tables.CachedLengths();
  ASSERT_EQ(std::count(before.begin(), before.end(), kLength), 0);
  TFFTRealSingle first(kLength);
  const auto afterFirst = tables.CachedLengths();
  ASSERT_EQ(afterFirst.size(), before.size() + 1);
  EXPECT_EQ(afterFirst.back(), kLength);
  TFFTRealSingle second(kLength);
  EXPECT_EQ(tables.CachedLengths(), afterFirst);
}

TEST(FFTTables, CosineTableCoversTheLargestOrderOfInterleavedObjects) {
  auto& tables = TFFTTables::Instance();
  TFFTRealSingle small(1 << 10);
  TFFTRealSingle large(1 << 14);
  small.SetFFTLength(1 << 9);
  const int32_t order = std::max(14, tables.SingleCosineLevel());
  EXPECT_GE(tables.SingleCosineLevel(), 14);
  const std::vector<float> table = tables.SingleCosines();
  ASSERT_EQ(table.size(), (std::size_t{1} << (order - 1)) - 4);
  for (int32_t level = 3; level < order; ++level) {
    const int32_t h = 1 << (level - 1);
    for (int32_t i = 0; i < h; ++i)
      ASSERT_EQ(table[h - 4 + i], static_cast<float>(std::cos(i * std::numbers::pi / (2 * h))))
          << level << " " << i;
  }
}

// Grown in one step to a long table, every entry is the long double cosine
// rounded once, whether computed or copied from the level before.
TEST(CosineTable, LongLevelsHoldEveryEntryAsComputedDirectly) {
  TCosineTable<double> table;
  table.GrowTo(8);
  table.GrowTo(20);
  ASSERT_EQ(table.Level(), 20);
  ASSERT_EQ(table.Length(), (1 << 19) - 4);
  for (int32_t level = 3; level < 20; ++level) {
    const int64_t h = int64_t{1} << (level - 1);
    for (int64_t i = 0; i < h; ++i)
      ASSERT_EQ(table.Data()[h - 4 + i],
                static_cast<double>(
                    std::cos(static_cast<long double>(i) * 3.141592653589793238462643383279502884L /
                             static_cast<long double>(2 * h))))
          << level << " " << i;
  }
}

} // namespace
