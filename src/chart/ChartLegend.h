#pragma once
// A legend inside the plot: one row per entry, a short line in the entry's
// colour and style, then its text. It goes into the corner of the plot
// where it hides the least: of the four corners (top right first on a tie),
// the one whose pixels differ least from the background image, that is,
// where the curves drawn so far leave the most room (DrawLegend), or where
// the caller puts it (DrawLegendAt). Draw it last. Window thread (it draws
// text).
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

// Its rows in Bitmap's font: each Row high, the swatch Swatch wide, Padding
// round the box and between swatch and text.
struct TLegendMetrics {
  int32_t Row = 0, Padding = 0, Swatch = 0, Text = 0;
};
TLegendMetrics LegendMetrics(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries);

// Pixels of Box on Bitmap that differ from Background: what a legend there
// would hide.
int64_t CoveredPixels(const TBitmap32& Bitmap, const TBitmap32& Background, const TLegendBox& Box);

// The corner of the plot, inset, where a legend of Size hides the fewest
// pixels (top right first on a tie), and how many it hides.
struct TLegendCorner {
  TLegendBox Box;
  int64_t Covered = 0;
};
TLegendCorner LeastCoveredCorner(const TBitmap32& Bitmap, const TBitmap32& Background,
                                 const TPlotGeometry& Geometry, const TLegendBox& Size);

// Draws the legend into Box (of LegendSize's size) of Bitmap.
void DrawLegendAt(TBitmap32& Bitmap, const TLegendBox& Box,
                  const std::vector<TLegendEntry>& Entries, const TLegendLook& Look);

// Draws the legend into Bitmap (whose font it uses) and returns where it
// went; nothing, and an empty box, without entries. Background is the
// picture before the curves, of Bitmap's size.
TLegendBox DrawLegend(TBitmap32& Bitmap, const TBitmap32& Background, const TPlotGeometry& Geometry,
                      const std::vector<TLegendEntry>& Entries, const TLegendLook& Look);
