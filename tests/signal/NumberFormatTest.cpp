#include "signal/NumberFormat.h"

#include <limits>

#include <gtest/gtest.h>

TEST(FloatToStrGeneral, Table) {
  struct Case {
    long double value;
    int precision;
    const char* text;
  };
  const long double inf = std::numeric_limits<long double>::infinity();
  const Case cases[] = {
      {-62.3456L, 4, "-62.35"}, {-60.0L, 4, "-60"},       {0.0L, 4, "0"},
      {-inf, 4, "-INF"},        {inf, 4, "INF"},          {1000.0L, 4, "1000"},
      {1001.0L, 4, "1001"},     {12345.0L, 4, "1.235E4"}, {9999.5L, 4, "1E4"},
      {0.0001L, 4, "0.0001"},   {0.00001L, 4, "1E-5"},    {0.000012345L, 4, "1.235E-5"},
      {-0.5L, 4, "-0.5"},       {1.5L, 15, "1.5"},        {2e6L, 4, "2E6"},
      {-144.0L, 4, "-144"},     {0.1L, 15, "0.1"},        {123.456L, 2, "1.2E2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrGeneral(c.value, c.precision), c.text) << static_cast<double>(c.value);
  EXPECT_EQ(FloatToStrGeneral(std::numeric_limits<long double>::quiet_NaN(), 4), "NAN");
  EXPECT_EQ(FloatToStrGeneral(2e6L, 4, 2), "2E06");
}
