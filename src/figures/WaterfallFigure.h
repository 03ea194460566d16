#pragma once
// The waterfall as people draw it: the slices stacked in a 3-D look, the
// first in front on the axes, each later one shifted up and to the right
// as time recedes, every slice an opaque surface that hides what lies
// behind it (HiddenLines.h). Levels below the floor, kWaterfallDepth dB
// under the highest, rest on it. Plain functions; any thread.
#include <string>

#include "analysis/SpectralDecay.h"
#include "figures/PlotFigure.h"

inline constexpr double kWaterfallDepth = 50;       // dB shown below the highest level
inline constexpr double kWaterfallRiseShare = 0.5;  // the last slice's lift, of the depth
inline constexpr double kWaterfallShiftOctaves = 1; // the last slice's shift to the right

// Legend names what is drawn (the file, say); the slices' times follow it.
TPlotFigure WaterfallFigure(const TSpectralDecay& Decay, const std::string& Legend);
