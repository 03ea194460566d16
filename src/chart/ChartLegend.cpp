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

} // namespace

TLegendMetrics LegendMetrics(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries) {
  return Metrics(Bitmap, Entries);
}

int64_t CoveredPixels(const TBitmap32& Bitmap, const TBitmap32& Background, const TLegendBox& Box) {
  const int32_t right = std::min({Box.Right, Bitmap.Width(), Background.Width()});
  const int32_t bottom = std::min({Box.Bottom, Bitmap.Height(), Background.Height()});
  int64_t count = 0;
  for (int32_t y = std::max(Box.Top, 0); y < bottom; ++y)
    for (int32_t x = std::max(Box.Left, 0); x < right; ++x)
      count += Bitmap.Pixel(x, y) != Background.Pixel(x, y);
  return count;
}

TLegendBox LegendSize(TBitmap32& Bitmap, const std::vector<TLegendEntry>& Entries) {
  return Size(Metrics(Bitmap, Entries), Entries.size());
}

TLegendCorner LeastCoveredCorner(const TBitmap32& Bitmap, const TBitmap32& Background,
                                 const TPlotGeometry& G, const TLegendBox& Size) {
  const int32_t left = G.PlotLeft + kInset, right = G.PlotRight - kInset - Size.Right;
  const int32_t top = G.PlotTop + kInset, bottom = G.PlotBottom - kInset - Size.Bottom;
  const std::array<std::pair<int32_t, int32_t>, 4> corners{
      {{right, top}, {left, top}, {right, bottom}, {left, bottom}}};
  TLegendCorner best{{}, -1};
  for (const auto& [x, y] : corners) {
    const TLegendBox candidate{x, y, x + Size.Right, y + Size.Bottom};
    const int64_t covered = CoveredPixels(Bitmap, Background, candidate);
    if (best.Covered < 0 || covered < best.Covered) best = {candidate, covered};
  }
  return best;
}

void DrawLegendAt(TBitmap32& Bitmap, const TLegendBox& Box,
                  const std::vector<TLegendEntry>& Entries, const TLegendLook& Look) {
  const TLegendMetrics m = Metrics(Bitmap, Entries);
  Bitmap.FillRectTS(Box.Left, Box.Top, Box.Right, Box.Bottom, Look.Fill);
  Bitmap.FrameRectTS(Box.Left, Box.Top, Box.Right, Box.Bottom, Look.Frame);
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const int32_t row = Box.Top + m.Padding + static_cast<int32_t>(i) * m.Row;
    const double middle = row + m.Row / 2.0;
    const double x1 = Box.Left + m.Padding, x2 = x1 + m.Swatch;
    DrawStyledLine(Bitmap, x1, middle, x2, middle, Entries[i].Color, Entries[i].Style);
    Bitmap.RenderText(Box.Left + 2 * m.Padding + m.Swatch, row, Entries[i].Text, Look.Quality,
                      Look.TextColor);
  }
}

TLegendBox DrawLegend(TBitmap32& Bitmap, const TBitmap32& Background, const TPlotGeometry& G,
                      const std::vector<TLegendEntry>& Entries, const TLegendLook& Look) {
  if (Entries.empty()) return {};
  const TLegendBox box = LeastCoveredCorner(Bitmap, Background, G, LegendSize(Bitmap, Entries)).Box;
  DrawLegendAt(Bitmap, box, Entries, Look);
  return box;
}
