#pragma once
// A chart on a page of the main window that shows a figure (curves given as
// points, a legend) drawn as "zezavo-cli plot" draws it: the same grid,
// colours, line styles and legend placement (a corner that hides no curve,
// else beside the plot, else none) as the pictures, fitted to the widget's
// size whenever it changes. Its text keeps one height at every size, the
// height of the pictures' at the window's first size, as the controls
// around it keep theirs. It shows no container and takes no mouse
// gestures.
//
// Window thread only.
#include "chart/AudioChart.h"
#include "chart/figures/FigureRendering.h"
#include "chart/widgets/PaintBox32.h"
#include "figures/PlotFigure.h"

// The figure charts' text height, pixels.
constexpr int32_t kFigureChartFontHeight = 10;

class TFigureChart : public TCustomPaintBox32 {
public:
  explicit TFigureChart(QWidget* Parent = nullptr);
  ~TFigureChart() override;

  const TPlotFigure& Figure() const { return FFigure; }
  // Shows Figure from the next repaint on.
  void SetFigure(TPlotFigure Figure);
  // As last painted: the chart (its font, its plot) and the legend's box,
  // empty when the legend found no room.
  const TAudioChart* PaintedChart() const { return FPainted.Chart.get(); }
  TLegendBox Legend() const { return FPainted.Legend; }

protected:
  TBitmap32& DisplayBuffer() override;
  void PaintBuffer() override;
  void ResizeBuffer(int32_t Width, int32_t Height) override;

private:
  TPlotFigure FFigure;
  TPaintedFigure FPainted;
  // Shown until the figure is painted at the widget's size.
  TBitmap32 FBlank;
};
