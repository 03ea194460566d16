#pragma once
// A figure as vector SVG: the grid as lines, the labels and the legend as
// text, every curve as one path in plot coordinates, laid out as the PNG is
// (FigureRendering.h's scene). Written as text rather than through a
// QPainter on an SVG device: that would record one element per drawn
// segment with a transform each, where a reader of the file wants a path
// per curve whose points are the data's. Window thread (the scene's text
// widths); the writing itself touches no Qt.
#include <string>

#include "figures/PlotFigure.h"
#include "plot/FigureRendering.h"

// Title names the picture in its <title>.
std::string FigureSvg(const TPlotFigure& Figure, const TFigureScene& Scene,
                      const std::string& Title);
