#pragma once
// Curves given as points instead of a container's samples or bins: a
// frequency response at frequencies of its own on the logarithmic axis, a
// decay curve on the time axis, a straight regression line, a horizontal
// noise level. Drawn anti-aliased like dsComplete, a solid curve through the
// same polyline (a column's points reduced to its extremes), and clipped to
// the plot rectangle, so that a point beyond the axes' ranges never draws
// over the labels. A point whose position or value is not finite (a
// harmonic that was never excited, a level of minus infinity) breaks the
// curve there. Window thread (they draw into a bitmap).
#include <cstdint>
#include <span>

#include "chart/PlotGeometry.h"
#include "signal/Color.h"

class TBitmap32;

enum class TLineStyle : uint8_t {
  lsSolid,
  lsDashed, // dashes of 8 pixels, gaps of 5, along the curve
  lsDotted, // dots of 2 pixels, gaps of 3
};

// What X counts: fractional samples on the time axis (SampleToX), or hertz
// on the logarithmic frequency axis (FrequencyToX; 0 Hz and below have no
// place there).
enum class TPointAxis : uint8_t { paTime, paFrequency };

struct TPointCurve {
  std::span<const double> X;
  std::span<const double> Values; // as long as X; extra values are ignored
  TColor32 Color = 0;
  TLineStyle Style = TLineStyle::lsSolid;
};

// The column of X on the axis; NaN where it has none.
double PointColumn(const TPlotGeometry& Geometry, TPointAxis Axis, double X);

void DrawPointCurve(TBitmap32& Bitmap, const TPlotGeometry& Geometry, TPointAxis Axis,
                    const TPointCurve& Curve);

// A line from pixel (X1, Y1) to (X2, Y2) in Style, clipped to the bitmap
// only: a legend's swatch.
void DrawStyledLine(TBitmap32& Bitmap, double X1, double Y1, double X2, double Y2, TColor32 Color,
                    TLineStyle Style);
