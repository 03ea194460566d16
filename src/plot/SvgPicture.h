#pragma once
// A figure as vector SVG: the grid as lines, the labels and the legend as
// text, every curve as one path in plot coordinates, laid out as the PNG is
// (chart/figures/FigureScene.h). Written as text rather than through a
// QPainter on an SVG device: that would record one element per drawn
// segment with a transform each, where a reader of the file wants a path
// per curve whose points are the data's. Any thread: the scene holds the
// text widths measured when it was painted, and the writing touches no Qt.
#include <string>

#include "chart/figures/FigureScene.h"
#include "figures/PlotFigure.h"

// Title names the picture in its <title>.
std::string FigureSvg(const TPlotFigure& Figure, const TFigureScene& Scene,
                      const std::string& Title);
