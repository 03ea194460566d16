#include "chart/widgets/Label32.h"

#include <QMouseEvent>

#include "chart/Rounding.h"

namespace {
constexpr uint8_t kHighestQuality = 4;
} // namespace

TLabel32::TLabel32(QWidget* Parent) : TCustomPaintBox32(Parent) {
  FBuffer.SetFont(FFont);
}

void TLabel32::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FAutoSize) SizeToText();
  Invalidate();
}

void TLabel32::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (Value) SizeToText();
  Invalidate();
}

void TLabel32::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TLabel32::SetAntiAliasQuality(uint8_t Value) {
  if (Value > kHighestQuality || Value == FAntiAliasQuality) return;
  FAntiAliasQuality = Value;
  Invalidate();
}

void TLabel32::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TLabel32::SetColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TLabel32::SetFont(const TFont& Value) {
  FFont = Value;
  Invalidate();
}

void TLabel32::SizeToText() {
  // Measured in the label's font as it is now, not as the last repaint
  // left the buffer: a label sized before its first repaint would otherwise
  // take the size of its default font.
  FBuffer.SetFont(FFont);
  resize(FBuffer.TextWidth(FText), FBuffer.TextHeight(FText));
  SyncBufferSize();
}

void TLabel32::PaintBuffer() {
  FBuffer.SetFont(FFont);
  FBuffer.BeginUpdate();
  if (FTransparent)
    PaintParentBackground(FBuffer);
  else
    FBuffer.Clear(Color32(FColor));

  std::string line;
  int32_t y = 0;
  for (const char c : FText) {
    if (c == '\n') {
      y += FFont.Height;
    } else if (c == '\r') {
      if (!line.empty()) DrawLine(line, y);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) DrawLine(line, y);

  if (OnPaint) OnPaint(*this, FBuffer);
  FBuffer.EndUpdate();
}

void TLabel32::DrawLine(const std::string& Line, int32_t Y) {
  const int32_t lineWidth = FBuffer.TextWidth(Line);
  int32_t x = 0;
  switch (FAlignment) {
  case TAlignment::taLeftJustify:
    break;
  case TAlignment::taRightJustify:
    x = width() - lineWidth;
    break;
  case TAlignment::taCenter:
    x = static_cast<int32_t>(Round((width() - lineWidth) * 0.5));
    break;
  }
  if (FAntiAliasQuality > 0)
    FBuffer.RenderText(x, Y, Line, FAntiAliasQuality, Color32(FFont.Color));
  else
    FBuffer.Textout(x, Y, Line);
}

void TLabel32::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) FPressed = true;
  Event->accept();
}

void TLabel32::mouseReleaseEvent(QMouseEvent* Event) {
  // A click: pressed and released over the label.
  const bool click =
      FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton) FPressed = false;
  Event->accept();
  if (click && OnClick) OnClick(this);
}

void TLabel32::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    FPressed = true;
    if (OnDblClick) OnDblClick(this);
  }
  Event->accept();
}
