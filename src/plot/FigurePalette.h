#pragma once
// The colours of a figure's curves: twelve that stay apart from each other
// (CIELAB distance 29 or more) and from white (contrast 3:1 or more, at the
// alpha they are drawn with), so that the ten curves of two distortion
// results each keep their own. The first four are the chart's channel
// colours (red, blue, dark cyan, purple); from the thirteenth on they come
// round again. Any thread.
#include <cstdint>

#include "signal/Color.h"

inline constexpr int32_t kFigureColourCount = 12;

// Index >= 0: ARGB, alpha 0xC0.
TColor32 FigureColour(int32_t Index);
