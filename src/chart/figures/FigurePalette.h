#pragma once
// The colours of a figure's curves: twelve that stay apart from each other
// (CIELAB distance 29 or more) and from white (contrast 3:1 or more, at the
// alpha they are drawn with), so that the ten curves of two distortion
// results each keep their own. The first four are the chart's channel
// colours (red, blue, dark cyan, purple); from the thirteenth on they come
// round again. A series' role (PlotFigure.h) adds its line style and, for a
// companion, a fainter alpha. Any thread.
#include <cstdint>

#include "chart/PointCurves.h"
#include "figures/PlotFigure.h"
#include "signal/Color.h"

inline constexpr int32_t kFigureColourCount = 12;

// Index >= 0: ARGB, alpha 0xC0.
TColor32 FigureColour(int32_t Index);

// The colour of a figure's colour index (PlotFigure.h) and role, with the
// text's colour for kNeutralColour.
TColor32 FigureSeriesColour(int32_t Index, TSeriesRole Role, TColor32 Neutral);

// How a series of Role is drawn: solid, dashed (fits) or dotted (levels).
TLineStyle FigureLineStyle(TSeriesRole Role);
