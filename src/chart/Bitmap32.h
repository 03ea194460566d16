#pragma once
// A 32-bit ARGB bitmap (0xAARRGGBB per pixel) over a QImage, with the drawing
// operations the charts use. Spans, rectangles and single pixels are blended
// by our own routines (Blend.h), and so are the anti-aliased lines (Wu's
// coverage, which keeps a polyline's joints from doubling); text is QPainter's.
// Rectangles exclude their right and bottom edges; spans include both ends.
// The "S" operations and the anti-aliased line clip to the clip rectangle
// (the whole bitmap unless narrowed), the others expect coordinates inside
// it. Text is not clipped.
//
// Window thread only (QPainter and fonts are not thread-safe).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFontMetrics>
#include <QImage>

#include "chart/Blend.h"
#include "chart/Font.h"
#include "signal/Color.h"

class QPainter;

enum class TDrawMode : uint8_t { dmOpaque, dmBlend };

class TBitmap32 {
public:
  TBitmap32();
  ~TBitmap32();
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // New size; the content is cleared to 0 (transparent black).
  void SetSize(int32_t Width, int32_t Height);

  // How DrawTo puts this bitmap onto another: a copy, or blended with its
  // pixels' alpha scaled by MasterAlpha.
  TDrawMode DrawMode = TDrawMode::dmOpaque;
  uint8_t MasterAlpha = 255;

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value);

  // Groups changes: OnChange fires once, at the outermost EndUpdate, if
  // anything changed meanwhile (or at Changed outside an update).
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  std::function<void()> OnChange;

  TColor32 Pixel(int32_t X, int32_t Y) const;
  TColor32* ScanLine(int32_t Y) { return FBits + static_cast<std::ptrdiff_t>(Y) * FWidth; }
  // The image as it stands; finishes any QPainter drawing first.
  const QImage& Image() const;

  // Draws this bitmap onto Dest with its top-left corner at (X, Y).
  void DrawTo(TBitmap32& Dest, int32_t X = 0, int32_t Y = 0) const;
  void Clear(TColor32 Color);

  // Single pixels blended through the combine routine.
  void SetPixelT(int32_t X, int32_t Y, TColor32 Color) {
    TColor32& p = FBits[static_cast<std::ptrdiff_t>(Y) * FWidth + X];
    p = Blend(Color, p);
  }
  void SetPixelTS(int32_t X, int32_t Y, TColor32 Color) {
    if (X >= FClipLeft && Y >= FClipTop && X < FClipRight && Y < FClipBottom)
      SetPixelT(X, Y, Color);
  }

  // Narrows the clipped operations to columns Left ... Right - 1 and rows
  // Top ... Bottom - 1 (within the bitmap); ResetClipRect widens them to
  // the whole bitmap again, as does a new size.
  void SetClipRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void ResetClipRect() { SetClipRect(0, 0, FWidth, FHeight); }

  // Blended spans, both ends included, clipped.
  void HorzLineTS(int32_t X1, int32_t Y, int32_t X2, TColor32 Color);
  void VertLineTS(int32_t X, int32_t Y1, int32_t Y2, TColor32 Color);
  // Filled rectangles X1 ... X2 - 1, Y1 ... Y2 - 1: blended, blended and
  // clipped, opaque and clipped.
  void FillRectT(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color);
  void FillRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color);
  void FillRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color);
  // Blended outline of that rectangle, clipped.
  void FrameRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color);

  // Anti-aliased one-pixel line between end points in 16.16 fixed point,
  // clipped to the bitmap (only the part inside is walked). Integer
  // coordinates are pixel centres; each end pixel gets only the share of its
  // column that the line covers, so that a polyline's joints are not blended
  // at full strength twice.
  void LineXS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color);

  // Text with its cell's top-left corner at (X, Y): plain (no anti-aliasing,
  // the font's colour, opaque) or anti-aliased in Color. Levels 1 to 4 ask
  // for anti-aliasing (its coverage is Qt's); 0 and below draw plain glyphs.
  void Textout(int32_t X, int32_t Y, const std::string& Text);
  void RenderText(int32_t X, int32_t Y, const std::string& Text, int32_t AALevel, TColor32 Color);
  int32_t TextWidth(const std::string& Text);
  int32_t TextHeight(const std::string& Text);

  // A painter on the image for others to paint into (the parent's
  // background); valid until the update ends or the size changes.
  QPainter& Canvas();

  // The combine routine used by the blended operations.
  static TColor32 Blend(TColor32 Foreground, TColor32 Background) {
    return BlendReg(Foreground, Background);
  }

private:
  QPainter& Painter();
  void EndPainter() const;
  void DrawText(int32_t X, int32_t Y, const std::string& Text, bool Antialiased, TColor32 Color);
  const QFontMetrics& Metrics();

  int32_t FWidth = 0, FHeight = 0;
  int32_t FClipLeft = 0, FClipTop = 0, FClipRight = 0, FClipBottom = 0;
  QImage FImage;
  TColor32* FBits = nullptr;
  TFont FFont;
  std::optional<QFontMetrics> FMetrics;
  mutable std::unique_ptr<QPainter> FPainter;
  int32_t FUpdateCount = 0;
  bool FChanged = false;
};
