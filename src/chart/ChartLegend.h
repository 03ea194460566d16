#pragma once
// A legend inside the plot: one row per entry, a short line in the entry's
// colour and style, then its text. It goes into the corner of the plot
// where it hides the least: of the four corners (top right first on a tie),
// the one whose pixels differ least from the background image, that is,
// where the curves drawn so far leave the most room. Draw it last. Window
// thread (it draws text).
#include <cstdint>
#include <string>
#include <vector>

#include "chart/PlotGeometry.h"
#include "chart/PointCurves.h"
#include "signal/Color.h"

class TBitmap32;

struct TLegendEntry {
  std::string Text;
  TColor32 Color = 0;
  TLineStyle Style = TLineStyle::lsSolid;
};

struct TLegendLook {
  TColor32 TextColor = 0xFF000000;
  TColor32 Fill = 0xE0FFFFFF;  // blended over the plot
  TColor32 Frame = 0x806093D0; // the outline
  uint8_t Quality = 2;         // the text's anti-aliasing level, as the chart's FontQuality
};

// Pixels, right and bottom edges excluded.
struct TLegendBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TLegendBox&) const = default;
};

// The legend's size in Bitmap's font, placed with its top-left corner at 0, 0.
TLegendBox LegendSize(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries);

// Draws the legend into Bitmap (whose font it uses) and returns where it
// went; nothing, and an empty box, without entries. Background is the
// picture before the curves, of Bitmap's size.
TLegendBox DrawLegend(TBitmap32& Bitmap, const TBitmap32& Background, const TPlotGeometry& Geometry,
                      const std::vector<TLegendEntry>& Entries, const TLegendLook& Look);
