#pragma once
// A chart's font: face, character height in pixels, colour and weight. The point
// size follows from the height at the desktop's 96 pixels per inch.
#include <cstdint>
#include <string>

#include "signal/Color.h"

class QFont;

struct TFont {
  std::string Name = "Verdana";
  int32_t Height = 11; // character height in pixels
  TColor Color = SystemColor::clWindowText;
  bool Bold = false;

  int32_t Size() const;         // points
  void SetSize(int32_t Points); // sets Height
  QFont ToQFont(bool Antialiased) const;
  bool operator==(const TFont&) const = default;
};
