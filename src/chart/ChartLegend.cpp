#include "chart/ChartLegend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chart/Bitmap32.h"

namespace {
// The spacing, in units of the text height.
constexpr double kPadding = 0.4;
constexpr double kSwatch = 2.5;
// How far the box keeps from the plot's edges, in pixels.
constexpr int32_t kInset = 4;

struct TLegendMetrics {
  int32_t Row = 0, Padding = 0, Swatch = 0, Text = 0;
};

TLegendMetrics Metrics(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries) {
  TLegendMetrics m;
  m.Row = Bitmap.TextHeight("J");
  m.Padding = std::max(2, static_cast<int32_t>(std::lround(m.Row * kPadding)));
  m.Swatch = static_cast<int32_t>(std::lround(m.Row * kSwatch));
  for (const TLegendEntry& entry : Entries)
    m.Text = std::max(m.Text, Bitmap.TextWidth(entry.Text));
  return m;
}

TLegendBox Size(const TLegendMetrics& M, std::size_t Count) {
  return {0, 0, 3 * M.Padding + M.Swatch + M.Text,
          2 * M.Padding + static_cast<int32_t>(Count) * M.Row};
}

// Pixels of the box on Bitmap that differ from Background.
int64_t Covered(const TBitmap32& Bitmap, const TBitmap32& Background, const TLegendBox& Box) {
  const int32_t right = std::min({Box.Right, Bitmap.Width(), Background.Width()});
  const int32_t bottom = std::min({Box.Bottom, Bitmap.Height(), Background.Height()});
  int64_t count = 0;
  for (int32_t y = std::max(Box.Top, 0); y < bottom; ++y)
    for (int32_t x = std::max(Box.Left, 0); x < right; ++x)
      count += Bitmap.Pixel(x, y) != Background.Pixel(x, y);
  return count;
}
} // namespace

TLegendBox LegendSize(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries) {
  return Size(Metrics(Bitmap, Entries), Entries.size());
}

TLegendBox DrawLegend(TBitmap32& Bitmap, const TBitmap32& Background, const TPlotGeometry& G,
                      const std::vector<TLegendEntry>& Entries, const TLegendLook& Look) {
  if (Entries.empty()) return {};
  const TLegendMetrics m = Metrics(Bitmap, Entries);
  const TLegendBox size = Size(m, Entries.size());
  const int32_t left = G.PlotLeft + kInset, right = G.PlotRight - kInset - size.Right;
  const int32_t top = G.PlotTop + kInset, bottom = G.PlotBottom - kInset - size.Bottom;
  const std::array<std::pair<int32_t, int32_t>, 4> corners{
      {{right, top}, {left, top}, {right, bottom}, {left, bottom}}};
  TLegendBox box;
  int64_t least = -1;
  for (const auto& [x, y] : corners) {
    const TLegendBox candidate{x, y, x + size.Right, y + size.Bottom};
    const int64_t covered = Covered(Bitmap, Background, candidate);
    if (least < 0 || covered < least) {
      least = covered;
      box = candidate;
    }
  }

  Bitmap.FillRectTS(box.Left, box.Top, box.Right, box.Bottom, Look.Fill);
  Bitmap.FrameRectTS(box.Left, box.Top, box.Right, box.Bottom, Look.Frame);
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const int32_t row = box.Top + m.Padding + static_cast<int32_t>(i) * m.Row;
    const double middle = row + m.Row / 2.0;
    const double x1 = box.Left + m.Padding, x2 = x1 + m.Swatch;
    DrawStyledLine(Bitmap, x1, middle, x2, middle, Entries[i].Color, Entries[i].Style);
    Bitmap.RenderText(box.Left + 2 * m.Padding + m.Swatch, row, Entries[i].Text, Look.Quality,
                      Look.TextColor);
  }
  return box;
}
