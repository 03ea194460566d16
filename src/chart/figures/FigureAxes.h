#pragma once
// The axis labels and grid lines of a figure's chart, as the picture shows
// them: the value labels from edge to edge (the lowest and the highest are
// kept inside the plot's rows), the frequency or time labels thinned until
// none touches another, and the grid lines the chart draws. The PNG draws
// the labels from here and the SVG writes labels and lines from here, so
// that both show the same axes. Window thread (text widths).
#include <cstdint>
#include <string>
#include <vector>

#include "figures/PlotFigure.h"
#include "signal/Color.h"
#include "signal/Frames.h"

class TAudioChart;

// A label's text and where it is drawn: its box, the top-left pixel and the
// rendered width and height.
struct TFigureLabel {
  std::string Text;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// A grid line one pixel wide: a row (horizontal) or a column, and its
// colour with alpha.
struct TFigureGridLine {
  bool Vertical = false;
  int32_t At = 0;
  TColor32 Color = 0;
};

// Chart set up by ConfigureFigureChart.
std::vector<TFigureLabel> FigureLabels(TAudioChart& Chart, const TPlotFigure& Figure);
std::vector<TFigureGridLine> FigureGrid(const TAudioChart& Chart);
// The widest value label, the room the plot leaves left of it.
int32_t FigureValueLabelRoom(TAudioChart& Chart);

// The time grid's step in samples for a figure on the time axis: the least
// round step (1, 2 or 5 x 10^k seconds or milliseconds, or samples without
// a rate) whose labels fit the plot side by side.
TFrame FigureTimeStep(TAudioChart& Chart, const TPlotFigure& Figure);

// The label of a time grid position: "250 ms", "1.5 s" (ms when the axis
// ends below a second), or the sample index without a rate.
std::string FigureTimeText(const TPlotFigure& Figure, TFrame Position);
