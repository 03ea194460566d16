#include "app/FigureChart.h"

#include <algorithm>

TFigureChart::TFigureChart(QWidget* Parent) : TCustomPaintBox32(Parent) {
  setFocusPolicy(Qt::NoFocus);
}

TFigureChart::~TFigureChart() = default;

void TFigureChart::SetFigure(TPlotFigure Figure) {
  FFigure = std::move(Figure);
  Invalidate();
}

TBitmap32& TFigureChart::DisplayBuffer() {
  return FPainted.Chart ? FPainted.Chart->Buffer() : FBlank;
}

void TFigureChart::PaintBuffer() {
  // The axes' arithmetic needs a plot of a few pixels at least.
  FPainted = PaintFigurePicture(FFigure, {std::max(width(), 16), std::max(height(), 16)},
                                kFigureChartFontHeight);
}

void TFigureChart::ResizeBuffer(int32_t Width, int32_t Height) {
  FPainted = {};
  FBlank.SetSize(Width, Height);
}
