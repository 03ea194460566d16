#pragma once
// Pixel blends of 32-bit ARGB words (alpha in the top byte). The foreground's
// alpha weighs its colour against the background's, each channel rounded to
// the nearest integer (no ties arise: the divisor 255 is odd). The result's
// alpha is the union of both coverages. Any thread; no state.
#include <cstdint>

#include "signal/Color.h"

// Round(A x B / 255) for bytes.
constexpr uint32_t MulDiv255(uint32_t A, uint32_t B) {
  return (A * B + 127) / 255;
}

// Foreground over background.
constexpr TColor32 BlendReg(TColor32 F, TColor32 B) {
  const uint32_t a = F >> 24;
  if (a == 0) return B;
  if (a == 255) return F;
  const uint32_t na = 255 - a;
  auto channel = [&](int Shift) {
    const uint32_t f = (F >> Shift) & 0xFFu, b = (B >> Shift) & 0xFFu;
    return ((f * a + b * na + 127) / 255) << Shift;
  };
  const uint32_t alpha = a + MulDiv255(B >> 24, na);
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

// Foreground over background with its alpha scaled by MasterAlpha first.
constexpr TColor32 BlendRegEx(TColor32 F, TColor32 B, uint32_t MasterAlpha) {
  const uint32_t a = MulDiv255(F >> 24, MasterAlpha > 255 ? 255 : MasterAlpha);
  return BlendReg((F & 0x00FFFFFFu) | (a << 24), B);
}

// The word with its alpha replaced.
constexpr TColor32 WithAlpha(TColor32 Color, uint32_t Alpha) {
  return (Color & 0x00FFFFFFu) | ((Alpha > 255 ? 255 : Alpha) << 24);
}
