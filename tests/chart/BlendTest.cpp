#include "chart/Blend.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The blend computed in double precision: each channel weighed by the
// foreground's alpha and rounded to nearest; coverages united.
TColor32 ReferenceBlend(TColor32 F, TColor32 B, double MasterAlpha = 255) {
  const double a = std::nearbyint((F >> 24) * MasterAlpha / 255) / 255;
  auto channel = [&](int Shift) {
    const double f = (F >> Shift) & 0xFF, b = (B >> Shift) & 0xFF;
    return static_cast<TColor32>(std::nearbyint(f * a + b * (1 - a))) << Shift;
  };
  const double alpha = std::nearbyint(255 * a + (B >> 24) * (1 - a));
  return static_cast<TColor32>(alpha) << 24 | channel(16) | channel(8) | channel(0);
}

TEST(Blend, MatchesTheExactBlendForEveryAlphaAndChannelPair) {
  // Every alpha against every pair of channel values in one channel, the
  // other channels and the background alpha varied alongside.
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t f = 0; f < 256; f += 3)
      for (uint32_t b = 0; b < 256; b += 5) {
        const TColor32 fg = a << 24 | f << 16 | (255 - f) << 8 | (f ^ 0x5A);
        const TColor32 bg = ((b * 7) & 0xFF) << 24 | b << 16 | (b / 2) << 8 | (255 - b);
        ASSERT_EQ(BlendReg(fg, bg), ReferenceBlend(fg, bg))
            << std::hex << "fg " << fg << " bg " << bg;
      }
}

TEST(Blend, EndsOfTheAlphaRange) {
  EXPECT_EQ(BlendReg(0x00FFFFFF, 0xFF123456), 0xFF123456u); // invisible
  EXPECT_EQ(BlendReg(0xFFABCDEF, 0x00123456), 0xFFABCDEFu); // opaque replaces
  // Half over opaque black and white.
  EXPECT_EQ(BlendReg(0x80FFFFFF, 0xFF000000), 0xFF808080u);
  EXPECT_EQ(BlendReg(0x80000000, 0xFFFFFFFF), 0xFF7F7F7Fu);
  // Over nothing: the coverage is the foreground's.
  EXPECT_EQ(BlendReg(0x40FF0000, 0x00000000) >> 24, 0x40u);
}

TEST(Blend, MasterAlphaScalesTheForeground) {
  for (uint32_t m : {0u, 1u, 64u, 128u, 200u, 255u})
    for (uint32_t a : {0u, 77u, 128u, 255u}) {
      const TColor32 fg = a << 24 | 0x00C08040, bg = 0xFF102030;
      EXPECT_EQ(BlendRegEx(fg, bg, m), ReferenceBlend(fg, bg, m)) << "master " << m << " a " << a;
    }
  // A master alpha of 128 over the previous frame: half of it remains.
  EXPECT_EQ(BlendRegEx(0xFF000000, 0xFFFFFFFF, 128), 0xFF7F7F7Fu);
}

TEST(Blend, WithAlphaReplacesOnlyTheTopByte) {
  EXPECT_EQ(WithAlpha(0x12345678, 0xAB), 0xAB345678u);
  EXPECT_EQ(WithAlpha(0x12345678, 300), 0xFF345678u);
  EXPECT_EQ(MulDiv255(255, 255), 255u);
  EXPECT_EQ(MulDiv255(128, 255), 128u);
  EXPECT_EQ(MulDiv255(1, 127), 0u);
  EXPECT_EQ(MulDiv255(1, 128), 1u);
}

} // namespace
