#include "chart/figures/ColourMapLayout.h"

#include <algorithm>
#include <cmath>

#include "signal/NumberFormat.h"

namespace {
struct TStop {
  double At, R, G, B;
};
// Stops of a perceptually ordered map (after matplotlib's inferno).
constexpr TStop kStops[] = {{0.00, 0, 0, 4},
                            {0.25, 87, 16, 110},
                            {0.50, 188, 55, 84},
                            {0.75, 249, 142, 9},
                            {1.00, 252, 255, 164}};

// The edges halfway between the points (geometric means when Logarithmic),
// the outer ones as far out as their inner neighbours.
std::vector<double> Edges(const std::vector<double>& Points, bool Logarithmic) {
  std::vector<double> edges(Points.size() + 1);
  const auto mid = [&](double A, double B) { return Logarithmic ? std::sqrt(A * B) : (A + B) / 2; };
  for (std::size_t i = 1; i < Points.size(); ++i)
    edges[i] = mid(Points[i - 1], Points[i]);
  if (Points.size() == 1) {
    edges[0] = Logarithmic ? Points[0] / std::sqrt(2.0) : Points[0] - 0.5;
    edges[1] = Logarithmic ? Points[0] * std::sqrt(2.0) : Points[0] + 0.5;
  } else {
    const std::size_t n = Points.size();
    edges[0] = Logarithmic ? Points[0] * Points[0] / edges[1] : 2 * Points[0] - edges[1];
    edges[n] = Logarithmic ? Points[n - 1] * Points[n - 1] / edges[n - 1]
                           : 2 * Points[n - 1] - edges[n - 1];
  }
  return edges;
}
} // namespace

TColor32 ColourMapColour(double Share) {
  const double s = std::clamp(std::isfinite(Share) ? Share : 0.0, 0.0, 1.0);
  std::size_t k = 1;
  while (k + 1 < std::size(kStops) && s > kStops[k].At)
    ++k;
  const TStop &a = kStops[k - 1], &b = kStops[k];
  const double t = (s - a.At) / (b.At - a.At);
  const auto channel = [&](double A, double B) {
    return static_cast<TColor32>(std::lround(A + (B - A) * t));
  };
  return 0xFF000000u | channel(a.R, b.R) << 16 | channel(a.G, b.G) << 8 | channel(a.B, b.B);
}

int32_t ColourBarRoom(int32_t FontHeight) {
  return 7 * FontHeight;
}

std::vector<TColourCell> ColourMapCells(const TPlotColourMap& Map, const TPlotGeometry& G) {
  std::vector<TColourCell> cells;
  if (Map.Columns.empty() || Map.Rows.empty()) return cells;
  const std::vector<double> across = Edges(Map.Columns, true), up = Edges(Map.Rows, false);
  const double span = Map.Upper - Map.Lower;
  cells.reserve(Map.Columns.size() * Map.Rows.size());
  for (std::size_t i = 0; i < Map.Rows.size() && i < Map.Levels.size(); ++i)
    for (std::size_t j = 0; j < Map.Columns.size() && j < Map.Levels[i].size(); ++j) {
      const double level = Map.Levels[i][j];
      if (!std::isfinite(level)) continue;
      cells.push_back({G.FrequencyToX(across[j]), G.ValueToY(up[i + 1]),
                       G.FrequencyToX(across[j + 1]), G.ValueToY(up[i]),
                       ColourMapColour(span > 0 ? (level - Map.Lower) / span : 1)});
    }
  return cells;
}

TColourBar ColourBarLayout(const TPlotColourMap& Map, const TPlotGeometry& G, int32_t FontHeight) {
  TColourBar bar;
  bar.Left = G.PlotRight + FontHeight;
  bar.Right = bar.Left + FontHeight;
  bar.Top = G.PlotTop;
  bar.Bottom = G.PlotBottom;
  const int steps = std::max(1, G.PlotHeight);
  for (int k = 0; k < steps; ++k) {
    const double top = bar.Bottom - (k + 1) * (bar.Bottom - bar.Top) / steps;
    const double bottom = bar.Bottom - k * (bar.Bottom - bar.Top) / steps;
    bar.Steps.push_back({bar.Left, top, bar.Right, bottom, ColourMapColour((k + 0.5) / steps)});
  }
  const double span = Map.Upper - Map.Lower;
  if (span > 0 && Map.Step > 0)
    for (double level = Map.Upper; level >= Map.Lower - 1e-9; level -= Map.Step) {
      const double middle = bar.Bottom - (level - Map.Lower) / span * (bar.Bottom - bar.Top);
      bar.Labels.push_back(
          {bar.Right + FontHeight / 2.0, middle, FloatToStrGeneral(level, 4) + " " + Map.Unit});
    }
  return bar;
}
