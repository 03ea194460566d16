#pragma once
// A figure drawn onto a chart set up as the window sets up its pages (the
// grid colour, the anti-aliased text, dsComplete), with a font and margins
// scaled to the picture: the time channels by the chart's time renderer,
// the series as point curves, the legend last. Window thread, with a
// QGuiApplication (text).
#include <QImage>

#include "figures/PlotFigure.h"
#include "plot/PlotPicture.h"

class TAudioChart;

// The chart's text height in pixels for a picture: a fortieth of its
// smaller side, from 10 to 40.
int32_t PictureFontHeight(TPictureSize Size);

// Sets Chart up for Figure at Size (axes, ranges, units, font, margins).
void ConfigureFigureChart(TAudioChart& Chart, const TPlotFigure& Figure, TPictureSize Size);

// Draws Figure's samples, series and legend over Chart's painted display
// buffer (Chart set up by ConfigureFigureChart): what a picture shows over
// the chart's grid, and what a window's figure chart paints in its OnPaint.
void PaintFigure(TAudioChart& Chart, const TPlotFigure& Figure);

// The picture, Size.Width x Size.Height, 32-bit ARGB.
QImage RenderFigure(const TPlotFigure& Figure, TPictureSize Size);
