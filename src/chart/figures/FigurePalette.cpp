#include "chart/figures/FigurePalette.h"

#include <array>

#include "chart/Blend.h"

namespace {
constexpr std::array<TColor32, kFigureColourCount> kColours = {
    0xC0FF0000, 0xC00000FF, 0xC0007F7F, 0xC07F007F, 0xC06B5E00, 0xC0000000,
    0xC0B44B00, 0xC01E7800, 0xC08C0000, 0xC06464C8, 0xC0E6008C, 0xC0004B7F};
constexpr uint8_t kCompanionAlpha = 0x50;
} // namespace

TColor32 FigureColour(int32_t Index) {
  const int32_t i = ((Index % kFigureColourCount) + kFigureColourCount) % kFigureColourCount;
  return kColours[static_cast<std::size_t>(i)];
}

TLineStyle FigureLineStyle(TSeriesRole Role) {
  switch (Role) {
  case TSeriesRole::srFit:
    return TLineStyle::lsDashed;
  case TSeriesRole::srLevel:
    return TLineStyle::lsDotted;
  case TSeriesRole::srCurve:
  case TSeriesRole::srCompanion:
    break;
  }
  return TLineStyle::lsSolid;
}

TColor32 FigureSeriesColour(int32_t Index, TSeriesRole Role, TColor32 Neutral) {
  const TColor32 colour = Index == kNeutralColour ? Neutral : FigureColour(Index);
  return Role == TSeriesRole::srCompanion ? WithAlpha(colour, kCompanionAlpha) : colour;
}
