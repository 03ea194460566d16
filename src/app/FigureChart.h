#pragma once
// A chart on a page of the main window that shows a figure (curves given as
// points, a legend) drawn by the renderer of "zezavo-cli plot": the same
// grid, fonts, colours and line styles as the pictures, fitted to the
// widget's size whenever it changes. It shows no container and takes no
// mouse gestures.
//
// Window thread only.
#include "chart/AudioChart.h"
#include "chart/widgets/PaintBox32.h"
#include "figures/PlotFigure.h"

class TFigureChart : public TCustomPaintBox32 {
public:
  explicit TFigureChart(QWidget* Parent = nullptr);
  ~TFigureChart() override;

  const TPlotFigure& Figure() const { return FFigure; }
  // Shows Figure from the next repaint on.
  void SetFigure(TPlotFigure Figure);
  TAudioChart& Chart() { return FChart; }

protected:
  TBitmap32& DisplayBuffer() override { return FChart.Buffer(); }
  void PaintBuffer() override { FChart.PaintBuffer(); }
  void ResizeBuffer(int32_t Width, int32_t Height) override;

private:
  TAudioChart FChart;
  TPlotFigure FFigure;
};
