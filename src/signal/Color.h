#pragma once
// Desktop colour values: 0x00BBGGRR, or a system colour (top byte 0xFF, low
// byte the system colour's index). Drawn colours are 32-bit ARGB words.
#include <cstdint>

using TColor = int32_t;
using TColor32 = uint32_t;

namespace SystemColor {
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
} // namespace SystemColor

// The current RGB (0x00BBGGRR) of a colour value; system colours resolve to
// the classic desktop palette.
TColor ColorToRGB(TColor Color);

// An opaque ARGB word (alpha 255) for a colour value.
TColor32 Color32(TColor Color);

// The 0x00BBGGRR value of an ARGB word's colour part.
TColor WinColor(TColor32 Color32);
