#include "chart/Font.h"

#include <QFont>

#include "chart/Rounding.h"

namespace {
constexpr double kPixelsPerInch = 96.0;
} // namespace

int32_t TFont::Size() const {
  return static_cast<int32_t>(Round(Height * 72.0 / kPixelsPerInch));
}

void TFont::SetSize(int32_t Points) {
  Height = static_cast<int32_t>(Round(Points * kPixelsPerInch / 72.0));
}

QFont TFont::ToQFont(bool Antialiased) const {
  QFont font(QString::fromStdString(Name));
  font.setPixelSize(Height > 0 ? Height : 1);
  font.setBold(Bold);
  font.setStyleStrategy(Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return font;
}
