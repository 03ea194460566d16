#pragma once
// TLabel32: a text label that paints itself into a 32-bit ARGB display
// buffer, so that its text can be anti-aliased. No mouse behaviour of its
// own beyond click notifications.
//
// Text layout: a carriage return (13) draws the pending line and starts a
// new one on the same row; a line feed (10) moves the row down by the
// font's character height; "\r\n" is therefore an ordinary line break.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "chart/Bitmap32.h"
#include "chart/ChartTypes.h"
#include "chart/Font.h"
#include "chart/widgets/PaintBox32.h"
#include "signal/Color.h"

enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TLabel32;
// Raised at the end of every repaint with the finished display buffer.
using TLabel32PaintEvent = std::function<void(TLabel32& Sender, TBitmap32& Buffer)>;

class TLabel32 : public TCustomPaintBox32 {
public:
  explicit TLabel32(QWidget* Parent = nullptr);

  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  // Sizes the label to its text, measured as one line.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // 0 plain text, 1 to 4 anti-aliased; larger values are ignored.
  uint8_t AntiAliasQuality() const { return FAntiAliasQuality; }
  void SetAntiAliasQuality(uint8_t Value);
  // Shows what the parent paints underneath instead of Color.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  const TFont& Font() const { return FFont; }
  // Repaints; does not size the label to its text again.
  void SetFont(const TFont& Value);

  TLabel32PaintEvent OnPaint;
  // Sender: the label.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  TBitmap32& Buffer() { return FBuffer; }
  // Background, text, OnPaint, into the display buffer.
  void PaintBuffer() override;

protected:
  TBitmap32& DisplayBuffer() override { return FBuffer; }
  void ResizeBuffer(int32_t Width, int32_t Height) override { FBuffer.SetSize(Width, Height); }

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  void SizeToText();
  void DrawLine(const std::string& Line, int32_t Y);

  TBitmap32 FBuffer;
  std::string FText;
  bool FAutoSize = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  uint8_t FAntiAliasQuality = 0;
  bool FTransparent = false;
  TColor FColor = SystemColor::clWindow;
  TFont FFont;
  bool FPressed = false;
};
