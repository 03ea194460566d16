#include "app/FigureChart.h"

#include <algorithm>

#include "plot/FigureRendering.h"

TFigureChart::TFigureChart(QWidget* Parent) : TCustomPaintBox32(Parent) {
  setFocusPolicy(Qt::NoFocus);
  FChart.OnInvalidate = [this] { Invalidate(); };
  FChart.OnPaint = [this](TAudioChart& Chart, TBitmap32&) { PaintFigure(Chart, FFigure); };
}

TFigureChart::~TFigureChart() {
  FChart.OnInvalidate = nullptr;
  FChart.OnPaint = nullptr;
}

void TFigureChart::SetFigure(TPlotFigure Figure) {
  FFigure = std::move(Figure);
  ResizeBuffer(width(), height());
  Invalidate();
}

void TFigureChart::ResizeBuffer(int32_t Width, int32_t Height) {
  // The axes' arithmetic needs a plot of a few pixels at least.
  ConfigureFigureChart(FChart, FFigure, {std::max(Width, 16), std::max(Height, 16)});
  FChart.SetBackgroundDirty();
}
