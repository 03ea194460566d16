#include "signal/Color.h"

#include <array>

namespace {
// The classic palette of the desktop's 31 system colours, as 0x00BBGGRR.
constexpr std::array<TColor, 31> kSystemColors = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF3399, 0xF0F0F0};
} // namespace

TColor ColorToRGB(TColor Color) {
  const auto value = static_cast<uint32_t>(Color);
  if ((value & 0xFF000000u) == 0xFF000000u) {
    const uint32_t index = value & 0xFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return static_cast<TColor>(value & 0x00FFFFFFu);
}

TColor32 Color32(TColor Color) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(Color));
  const uint32_t r = rgb & 0xFFu, g = (rgb >> 8) & 0xFFu, b = (rgb >> 16) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TColor WinColor(TColor32 Color32) {
  const uint32_t r = (Color32 >> 16) & 0xFFu, g = (Color32 >> 8) & 0xFFu, b = Color32 & 0xFFu;
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
