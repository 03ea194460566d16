// The onset rule of ISO 3382-1: the last sample before the squared response
// first comes within 20 dB of its peak.
#include <gtest/gtest.h>

#include "analysis/ImpulseOnset.h"

TEST(ImpulseOnset, LastSampleBeforeTwentyDecibelsBelowThePeak) {
  struct TCase {
    const char* What;
    std::vector<float> Response;
    TFrame Onset;
  };
  const TCase cases[] = {
      // 0.1 squared is exactly -20 dB re 1: it counts as within 20 dB.
      {"a rise through -20 dB", {0, 0.01f, 0.05f, 0.1f, 0.5f, 1, 0.5f}, 2},
      {"just below -20 dB does not count", {0.0999f, 0.0999f, 0.2f, 1}, 1},
      {"a negative peak", {0, 0, -0.3f, -1, 0.2f}, 1},
      {"a start at the peak", {1, 0.5f, 0.2f}, 0},
      {"a start within 20 dB", {0.5f, 1, 0.2f}, 0},
      {"silence", {0, 0, 0}, 0},
      {"nothing", {}, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ImpulseOnset(c.Response), c.Onset) << c.What;
}
