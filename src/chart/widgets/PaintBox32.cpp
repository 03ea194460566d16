#include "chart/widgets/PaintBox32.h"

#include <QPainter>
#include <QResizeEvent>

#include "chart/Bitmap32.h"

TCustomPaintBox32::TCustomPaintBox32(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomPaintBox32::Invalidate() {
  FBufferValid = false;
  update();
}

void TCustomPaintBox32::SyncBufferSize() {
  const TBitmap32& buffer = DisplayBuffer();
  if (buffer.Width() != width() || buffer.Height() != height()) {
    ResizeBuffer(width(), height());
    Invalidate();
  }
}

void TCustomPaintBox32::ValidateBuffer() {
  SyncBufferSize();
  if (FBufferValid) return;
  // Valid before painting: a paint handler that invalidates again asks for
  // one more repaint instead of being lost.
  FBufferValid = true;
  PaintBuffer();
}

void TCustomPaintBox32::PaintParentBackground(TBitmap32& Image) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  QPainter& canvas = Image.Canvas();
  parent->render(&canvas, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
}

void TCustomPaintBox32::paintEvent(QPaintEvent*) {
  ValidateBuffer();
  QPainter painter(this);
  painter.drawImage(0, 0, DisplayBuffer().Image());
}

void TCustomPaintBox32::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  SyncBufferSize();
}
