#include "signal/SampleArrays.h"

#include <gtest/gtest.h>

TEST(SampleArrays, GrowingKeepsValuesAndZeroFills) {
  TSingleArray a{1.0f, 2.0f, 3.0f};
  SetLength(a, 5);
  EXPECT_EQ(a, (TSingleArray{1.0f, 2.0f, 3.0f, 0.0f, 0.0f}));
  SetLength(a, 2);
  EXPECT_EQ(a, (TSingleArray{1.0f, 2.0f}));
  // Growing again must not resurrect old values.
  SetLength(a, 3);
  EXPECT_EQ(a[2], 0.0f);
}

TEST(SampleArrays, LengthZeroReleasesStorage) {
  TDoubleArray a(1000, 1.0);
  SetLength(a, 0);
  EXPECT_EQ(Length(a), 0);
  EXPECT_EQ(a.capacity(), 0u);
}
