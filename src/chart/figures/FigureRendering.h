#pragma once
// A figure drawn onto a chart set up as the window sets up its pages (the
// grid colour, the anti-aliased text, dsComplete), with a font and margins
// scaled to the picture: the axis labels of FigureAxes.h, the time channels
// by the chart's time renderer, the series as point curves, the legend
// last. Window thread, with a QGuiApplication (text).
#include <QImage>

#include <memory>
#include <vector>

#include "chart/ChartLegend.h"
#include "chart/figures/FigureAxes.h"
#include "chart/figures/FigurePalette.h"
#include "chart/figures/FigureScene.h"
#include "figures/PictureSize.h"
#include "figures/PlotFigure.h"

class TAudioChart;

// The chart's text height in pixels for a picture: a fortieth of its
// smaller side, from 10 to 40.
int32_t PictureFontHeight(TPictureSize Size);

// Sets Chart up for Figure at Size (axes, ranges, units, font, margins),
// with LegendRoom pixels right of the plot for a legend beside it, its text
// FontHeight pixels high (a picture's, PictureFontHeight, when 0).
void ConfigureFigureChart(TAudioChart& Chart, const TPlotFigure& Figure, TPictureSize Size,
                          int32_t LegendRoom = 0, int32_t FontHeight = 0);

// Where PaintFigure puts the legend.
enum class TLegendPlacement : uint8_t {
  lpLeastCovered, // the corner of the plot that hides the least (the window's)
  lpUncovered,    // a corner that hides no curve pixel, or nowhere
  lpBeside,       // right of the plot, in the room ConfigureFigureChart left
};

// Draws Figure's labels, samples, series and legend over Chart's painted
// display buffer (Chart set up by ConfigureFigureChart): what a picture
// shows over the chart's grid, and what a window's figure chart paints in
// its OnPaint. Returns the legend's box, empty when it was not drawn.
TLegendBox PaintFigure(TAudioChart& Chart, const TPlotFigure& Figure,
                       TLegendPlacement Placement = TLegendPlacement::lpLeastCovered);

// A picture and where its parts went.
struct TRenderedFigure {
  QImage Image; // Size.Width x Size.Height, 32-bit ARGB
  TFigureScene Scene;
};

// A figure painted as a picture: the chart whose buffer holds it, where the
// legend went (empty when it found no room) and the rows it shows.
struct TPaintedFigure {
  std::unique_ptr<TAudioChart> Chart;
  TLegendBox Legend;
  std::vector<TPlotLegendEntry> Shown;
};

// The legend goes into a corner of the plot where it hides no curve; where
// every corner would, beside the plot when that leaves the plot most of the
// picture's width, and else nowhere; optional rows are dropped before the
// whole legend is. FontHeight as ConfigureFigureChart's.
TPaintedFigure PaintFigurePicture(const TPlotFigure& Figure, TPictureSize Size,
                                  int32_t FontHeight = 0);

TRenderedFigure RenderFigureScene(const TPlotFigure& Figure, TPictureSize Size);

// The picture alone.
QImage RenderFigure(const TPlotFigure& Figure, TPictureSize Size);

// A legend in Chart's colours: its text, its fill over the plot, the grid's
// dark colour as the frame.
TLegendLook LegendLookOf(TAudioChart& Chart);
