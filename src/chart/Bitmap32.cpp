#include "chart/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

TBitmap32::TBitmap32() = default;

TBitmap32::~TBitmap32() {
  EndPainter();
}

void TBitmap32::SetSize(int32_t Width, int32_t Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == FWidth && Height == FHeight) return;
  EndPainter();
  FWidth = Width;
  FHeight = Height;
  FImage = QImage(Width, Height, QImage::Format_ARGB32);
  FImage.fill(0u);
  // The one call that may detach; later pixel access goes through FBits.
  FBits = Width && Height ? reinterpret_cast<TColor32*>(FImage.bits()) : nullptr;
  ResetClipRect();
  Changed();
}

void TBitmap32::SetClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  FClipLeft = std::clamp(Left, 0, FWidth);
  FClipTop = std::clamp(Top, 0, FHeight);
  FClipRight = std::clamp(Right, FClipLeft, FWidth);
  FClipBottom = std::clamp(Bottom, FClipTop, FHeight);
}

void TBitmap32::SetFont(const TFont& Value) {
  if (Value == FFont) return;
  FFont = Value;
  FMetrics.reset();
}

void TBitmap32::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  EndPainter();
  if (FChanged) {
    FChanged = false;
    if (OnChange) OnChange();
  }
}

void TBitmap32::Changed() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  FChanged = false;
  if (OnChange) OnChange();
}

TColor32 TBitmap32::Pixel(int32_t X, int32_t Y) const {
  EndPainter();
  return FBits[static_cast<std::ptrdiff_t>(Y) * FWidth + X];
}

const QImage& TBitmap32::Image() const {
  EndPainter();
  return FImage;
}

void TBitmap32::DrawTo(TBitmap32& Dest, int32_t X, int32_t Y) const {
  EndPainter();
  Dest.EndPainter();
  const int32_t x1 = std::max(X, 0), y1 = std::max(Y, 0);
  const int32_t x2 = std::min(X + FWidth, Dest.FWidth), y2 = std::min(Y + FHeight, Dest.FHeight);
  if (x1 >= x2 || y1 >= y2) return;
  const auto n = static_cast<std::size_t>(x2 - x1);
  for (int32_t y = y1; y < y2; ++y) {
    const TColor32* s = FBits + static_cast<std::ptrdiff_t>(y - Y) * FWidth + (x1 - X);
    TColor32* d = Dest.ScanLine(y) + x1;
    if (DrawMode == TDrawMode::dmOpaque) {
      std::memcpy(d, s, n * sizeof(TColor32));
    } else {
      for (std::size_t i = 0; i < n; ++i)
        d[i] = BlendRegEx(s[i], d[i], MasterAlpha);
    }
  }
  Dest.Changed();
}

void TBitmap32::Clear(TColor32 Color) {
  EndPainter();
  std::fill_n(FBits, static_cast<std::ptrdiff_t>(FWidth) * FHeight, Color);
  Changed();
}

void TBitmap32::HorzLineTS(int32_t X1, int32_t Y, int32_t X2, TColor32 Color) {
  if (Y < FClipTop || Y >= FClipBottom) return;
  if (X1 > X2) std::swap(X1, X2);
  X1 = std::max(X1, FClipLeft);
  X2 = std::min(X2, FClipRight - 1);
  TColor32* row = ScanLine(Y);
  for (int32_t x = X1; x <= X2; ++x)
    row[x] = Blend(Color, row[x]);
}

void TBitmap32::VertLineTS(int32_t X, int32_t Y1, int32_t Y2, TColor32 Color) {
  if (X < FClipLeft || X >= FClipRight) return;
  if (Y1 > Y2) std::swap(Y1, Y2);
  Y1 = std::max(Y1, FClipTop);
  Y2 = std::min(Y2, FClipBottom - 1);
  for (int32_t y = Y1; y <= Y2; ++y)
    SetPixelT(X, y, Color);
}

void TBitmap32::FillRectT(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color) {
  // Expected inside the bitmap; clipping anyway costs nothing and keeps a
  // caller's slip from writing outside the image.
  FillRectTS(X1, Y1, X2, Y2, Color);
}

void TBitmap32::FillRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color) {
  X1 = std::max(X1, FClipLeft);
  Y1 = std::max(Y1, FClipTop);
  X2 = std::min(X2, FClipRight);
  Y2 = std::min(Y2, FClipBottom);
  for (int32_t y = Y1; y < Y2; ++y) {
    TColor32* row = ScanLine(y);
    for (int32_t x = X1; x < X2; ++x)
      row[x] = Blend(Color, row[x]);
  }
}

void TBitmap32::FillRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color) {
  X1 = std::max(X1, FClipLeft);
  Y1 = std::max(Y1, FClipTop);
  X2 = std::min(X2, FClipRight);
  Y2 = std::min(Y2, FClipBottom);
  for (int32_t y = Y1; y < Y2; ++y)
    if (X1 < X2) std::fill(ScanLine(y) + X1, ScanLine(y) + X2, Color);
}

void TBitmap32::FrameRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  if (X1 == X2 || Y1 == Y2) return;
  --X2;
  --Y2;
  HorzLineTS(X1, Y1, X2, Color);
  if (Y2 != Y1) HorzLineTS(X1, Y2, X2, Color);
  if (Y2 - Y1 > 1) {
    VertLineTS(X1, Y1 + 1, Y2 - 1, Color);
    if (X2 != X1) VertLineTS(X2, Y1 + 1, Y2 - 1, Color);
  }
}

QPainter& TBitmap32::Painter() {
  if (!FPainter) {
    FPainter = std::make_unique<QPainter>(&FImage);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
  }
  return *FPainter;
}

void TBitmap32::EndPainter() const {
  if (FPainter) {
    FPainter->end();
    FPainter.reset();
  }
}

QPainter& TBitmap32::Canvas() {
  return Painter();
}

void TBitmap32::LineXS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color) {
  if (!FBits) return;
  constexpr double kUnit = 1.0 / 65536.0;
  double x1 = X1 * kUnit, y1 = Y1 * kUnit, x2 = X2 * kUnit, y2 = Y2 * kUnit;
  // Walk the major axis; "u" runs along it, "v" across.
  const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double gradient = x2 == x1 ? 0 : (y2 - y1) / (x2 - x1);
  const uint32_t alpha = Color >> 24, rgb = Color & 0x00FFFFFFu;
  const int64_t uSize = steep ? FHeight : FWidth;
  const int64_t uFirst = steep ? FClipTop : FClipLeft, uEnd = steep ? FClipBottom : FClipRight;
  const int64_t vFirst = steep ? FClipLeft : FClipTop, vEnd = steep ? FClipRight : FClipBottom;
  auto plot = [&](int64_t U, int64_t V, double Coverage) {
    if (U < uFirst || V < vFirst || U >= uEnd || V >= vEnd) return;
    const auto a = static_cast<uint32_t>(std::nearbyint(alpha * Coverage));
    if (a == 0) return;
    TColor32& p = steep ? FBits[U * FWidth + V] : FBits[V * FWidth + U];
    p = Blend(rgb | a << 24, p);
  };
  // Both across-positions of a column, weighted by how much of it is covered.
  auto column = [&](int64_t U, double V, double Share) {
    const double v = std::floor(V);
    plot(U, static_cast<int64_t>(v), (1 - (V - v)) * Share);
    plot(U, static_cast<int64_t>(v) + 1, (V - v) * Share);
  };
  // The end columns (nearest, ties to even) and the share of each that the
  // line covers: from the end point to the column's far edge.
  const double u1 = std::nearbyint(x1), u2 = std::nearbyint(x2);
  if (u2 < -1 || u1 > static_cast<double>(uSize)) return;
  const double v1 = y1 + gradient * (u1 - x1), v2 = y2 + gradient * (u2 - x2);
  if (u1 == u2) {
    column(static_cast<int64_t>(u1), (v1 + v2) / 2, x2 - x1);
    return;
  }
  column(static_cast<int64_t>(u1), v1, std::clamp(u1 + 0.5 - x1, 0.0, 1.0));
  column(static_cast<int64_t>(u2), v2, std::clamp(x2 - (u2 - 0.5), 0.0, 1.0));
  // Far-off ends: only the columns that can land inside are walked.
  const double first = std::max(u1 + 1, -1.0);
  const double last = std::min(u2 - 1, static_cast<double>(uSize));
  double v = v1 + gradient * (first - u1);
  for (double u = first; u <= last; u += 1, v += gradient)
    column(static_cast<int64_t>(u), v, 1);
}

const QFontMetrics& TBitmap32::Metrics() {
  if (!FMetrics) FMetrics.emplace(FFont.ToQFont(true));
  return *FMetrics;
}

int32_t TBitmap32::TextWidth(const std::string& Text) {
  return Metrics().horizontalAdvance(QString::fromStdString(Text));
}

int32_t TBitmap32::TextHeight(const std::string& Text) {
  (void)Text; // one line: the font's cell height, whatever the glyphs
  return Metrics().height();
}

void TBitmap32::DrawText(int32_t X, int32_t Y, const std::string& Text, bool Antialiased,
                         TColor32 Color) {
  if (!FBits || Text.empty()) return;
  QPainter& p = Painter();
  p.setFont(FFont.ToQFont(Antialiased));
  p.setRenderHint(QPainter::TextAntialiasing, Antialiased);
  p.setPen(QColor::fromRgba(Color));
  p.drawText(QPointF(X, Y + Metrics().ascent()), QString::fromStdString(Text));
}

void TBitmap32::Textout(int32_t X, int32_t Y, const std::string& Text) {
  DrawText(X, Y, Text, false, Color32(FFont.Color));
}

void TBitmap32::RenderText(int32_t X, int32_t Y, const std::string& Text, int32_t AALevel,
                           TColor32 Color) {
  DrawText(X, Y, Text, AALevel > 0, Color);
}
