#pragma once
// Where the parts of a painted figure went (FigureRendering.h), for a writer
// that draws them anew in vectors: the plot, the labels and grid lines, the
// legend and its rows. Free of Qt, so that the plot layer's interface stays
// so. Plain data; any thread.
#include <cstdint>
#include <vector>

#include "chart/ChartLegend.h"
#include "chart/PlotGeometry.h"
#include "chart/figures/FigureAxes.h"
#include "figures/PictureSize.h"
#include "figures/PlotFigure.h"
#include "signal/Color.h"

struct TFigureScene {
  TPictureSize Size;
  TPlotGeometry Geometry;
  int32_t FontHeight = 10, FontAscent = 8; // pixels; text is drawn Ascent above its baseline
  std::vector<TFigureLabel> Labels;
  std::vector<TFigureGridLine> Grid;
  TLegendBox Legend;                         // empty when the legend found no room
  std::vector<TPlotLegendEntry> LegendShown; // the rows drawn, in order
  TLegendMetrics LegendRows;
  std::vector<int32_t> LegendWidths; // each entry's text
  TLegendLook LegendLook;
  TColor32 Background = 0xFFFFFFFF;
};
