#pragma once
// Where a figure's colour map (PlotFigure.h) lands in a picture: its cells
// as pixel rectangles in their colours, and the colour bar right of the
// plot with its level labels. The PNG fills them, the SVG writes them as
// rectangles, so both show the same. Plain functions; any thread.
#include <string>
#include <vector>

#include "chart/PlotGeometry.h"
#include "figures/PlotFigure.h"
#include "signal/Color.h"

struct TColourCell {
  double Left = 0, Top = 0, Right = 0, Bottom = 0; // pixels
  TColor32 Colour = 0;
};

struct TColourBarLabel {
  double Left = 0, Middle = 0; // pixels: the text's start and its vertical centre
  std::string Text;
};

struct TColourBar {
  std::vector<TColourCell> Steps; // bottom (Lower) to top (Upper)
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::vector<TColourBarLabel> Labels;
};

// The map's colour at Share (0 darkest ... 1 brightest; clipped): black
// through purple, red and orange to pale yellow, brightness rising all along.
TColor32 ColourMapColour(double Share);

// Pixels right of the plot the bar and its labels take at FontHeight.
int32_t ColourBarRoom(int32_t FontHeight);

std::vector<TColourCell> ColourMapCells(const TPlotColourMap& Map, const TPlotGeometry& G);
TColourBar ColourBarLayout(const TPlotColourMap& Map, const TPlotGeometry& G, int32_t FontHeight);
