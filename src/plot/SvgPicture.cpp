#include "plot/SvgPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "chart/Curves.h"
#include "chart/figures/ColourMapLayout.h"
#include "chart/figures/FigurePalette.h"
#include "signal/EscapedText.h"

namespace {
// Far enough outside any picture for the clip to hide, near enough for
// every reader's number range.
constexpr double kFarOff = 1e6;

// Text of a file name or a legend as XML character data.
std::string Escaped(const std::string& Text) {
  return HtmlText(Text);
}

std::string Number(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::clamp(Value, -kFarOff, kFarOff));
  std::string s = text;
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// fill="#rrggbb" fill-opacity="0.75" (or stroke): ARGB.
std::string Paint(const char* What, TColor32 Colour) {
  char text[96];
  std::snprintf(text, sizeof text, " %s=\"#%06x\"", What, Colour & 0xFFFFFF);
  std::string s = text;
  const uint32_t alpha = Colour >> 24;
  if (alpha != 0xFF) {
    std::snprintf(text, sizeof text, " %s-opacity=\"%.3g\"", What, alpha / 255.0);
    s += text;
  }
  return s;
}

std::string Dashes(TLineStyle Style) {
  switch (Style) {
  case TLineStyle::lsDashed:
    return " stroke-dasharray=\"8 5\"";
  case TLineStyle::lsDotted:
    return " stroke-dasharray=\"2 3\"";
  case TLineStyle::lsSolid:
    break;
  }
  return "";
}

// Builds a path's data: a move starts each run, lines continue it. Of
// points that crowd into a quarter of a pixel's width it keeps the first,
// the highest, the lowest and the last, in their order: what a reader can
// see of them, in a file of the picture's size rather than the data's.
class TPathData {
public:
  void Break() {
    Flush();
    FOpen = false;
  }
  void Add(double X, double Y) {
    if (!std::isfinite(X) || !std::isfinite(Y)) return Break();
    const double bin = std::floor(X * kBinsPerPixel);
    if (!FCrowd.empty() && bin != FBin) Flush();
    FBin = bin;
    FCrowd.push_back({X, Y});
  }
  const std::string& Data() {
    Flush();
    return FData;
  }

private:
  static constexpr double kBinsPerPixel = 4;
  struct TPoint {
    double X, Y;
  };

  void Flush() {
    if (FCrowd.empty()) return;
    std::size_t high = 0, low = 0;
    for (std::size_t i = 1; i < FCrowd.size(); ++i) {
      if (FCrowd[i].Y < FCrowd[high].Y) high = i;
      if (FCrowd[i].Y > FCrowd[low].Y) low = i;
    }
    const std::size_t keep[] = {0, std::min(high, low), std::max(high, low), FCrowd.size() - 1};
    for (std::size_t k = 0; k < 4; ++k)
      if (k == 0 || keep[k] != keep[k - 1]) Put(FCrowd[keep[k]]);
    FCrowd.clear();
  }
  void Put(const TPoint& P) {
    FData += (FOpen ? 'L' : 'M') + Number(P.X) + ' ' + Number(P.Y) + ' ';
    FOpen = true;
  }

  std::string FData;
  std::vector<TPoint> FCrowd;
  double FBin = 0;
  bool FOpen = false;
};

std::string PathElement(TPathData Path, TColor32 Colour, TLineStyle Style) {
  if (Path.Data().empty()) return "";
  return "<path" + Paint("stroke", Colour) + Dashes(Style) + " d=\"" + Path.Data() + "\"/>\n";
}

// A time channel: through every sample while a column holds at most two,
// else through each column's extremes, in the order they come.
TPathData SamplesPath(const TPlotFigure& Figure, const TPlotSamples& Channel,
                      const TPlotGeometry& G) {
  const auto level = [&](float X) {
    if (!Figure.Power) return static_cast<double>(X);
    return std::max(PowerOf(X), Figure.YLower);
  };
  const std::vector<float>& s = Channel.Samples;
  const double scale = Channel.Span > 0 ? Channel.Span / static_cast<double>(s.size()) : 1;
  TPathData path;
  const double perColumn = G.PixelsPerSample() > 0 ? 1 / (G.PixelsPerSample() * scale) : 0;
  if (perColumn <= 2) {
    for (std::size_t n = 0; n < s.size(); ++n)
      path.Add(G.SampleToX(static_cast<double>(n) * scale), G.ValueToY(level(s[n])));
    return path;
  }
  std::size_t n = 0;
  for (int32_t c = 0; c < G.PlotWidth && n < s.size(); ++c) {
    const auto end = std::min(s.size(), static_cast<std::size_t>(std::ceil((c + 1) * perColumn)));
    if (end <= n) continue;
    std::size_t low = n, high = n;
    for (std::size_t k = n; k < end; ++k) {
      if (level(s[k]) < level(s[low])) low = k;
      if (level(s[k]) > level(s[high])) high = k;
    }
    const double x = G.PlotLeft + c + 0.5;
    for (const std::size_t k : {std::min(low, high), std::max(low, high)})
      path.Add(x, G.ValueToY(level(s[k])));
    n = end;
  }
  return path;
}

// The text's width as measured for the layout goes with it, so that a
// reader with another font keeps the text in its place.
void WriteText(std::ostringstream& Out, const std::string& Text, double Left, double Top,
               int32_t Width, int32_t Ascent) {
  Out << "<text x=\"" << Number(Left) << "\" y=\"" << Number(Top + Ascent) << "\" textLength=\""
      << Width << "\">" << Escaped(Text) << "</text>\n";
}
std::string Rect(const TColourCell& Cell) {
  return "<rect x=\"" + Number(Cell.Left) + "\" y=\"" + Number(Cell.Top) + "\" width=\"" +
         Number(Cell.Right - Cell.Left) + "\" height=\"" + Number(Cell.Bottom - Cell.Top) + "\"" +
         Paint("fill", Cell.Colour) + "/>\n";
}

// The map's cells as rectangles (a hair wider than the PNG's, so that
// readers' anti-aliasing leaves no seams), and the colour bar.
void WriteColourMap(std::ostringstream& Out, const TPlotColourMap& Map, const TFigureScene& Scene) {
  Out << "<g id=\"map\" clip-path=\"url(#plot)\" shape-rendering=\"crispEdges\">\n";
  for (TColourCell cell : ColourMapCells(Map, Scene.Geometry)) {
    cell.Right += 0.25;
    cell.Top -= 0.25;
    Out << Rect(cell);
  }
  Out << "</g>\n";
  const TColourBar bar = ColourBarLayout(Map, Scene.Geometry, Scene.FontHeight);
  Out << "<g id=\"colourbar\" shape-rendering=\"crispEdges\">\n";
  for (const TColourCell& step : bar.Steps)
    Out << Rect(step);
  Out << "</g>\n<g id=\"colourbar-labels\" font-family=\"Verdana, 'DejaVu Sans', sans-serif\" "
         "font-size=\""
      << Scene.FontHeight << "px\"" << Paint("fill", Scene.LegendLook.TextColor) << ">\n";
  for (const TColourBarLabel& label : bar.Labels)
    Out << "<text x=\"" << Number(label.Left) << "\" y=\""
        << Number(label.Middle - Scene.FontHeight / 2.0 + Scene.FontAscent) << "\">"
        << Escaped(label.Text) << "</text>\n";
  Out << "</g>\n";
}
} // namespace

std::string FigureSvg(const TPlotFigure& Figure, const TFigureScene& Scene,
                      const std::string& Title) {
  const TPlotGeometry& g = Scene.Geometry;
  const int32_t width = Scene.Size.Width, height = Scene.Size.Height;
  // CSS pixels at 96 per inch, as millimetres.
  const auto mm = [](int32_t Pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4fmm", Pixels * 25.4 / 96);
    return std::string(text);
  };
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << mm(width)
      << "\" height=\"" << mm(height) << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
      << "<title>" << Escaped(Title) << "</title>\n<desc>Drawn by zezavo-cli plot</desc>\n"
      << "<defs><clipPath id=\"plot\"><rect x=\"" << g.PlotLeft << "\" y=\"" << g.PlotTop
      << "\" width=\"" << g.PlotWidth + 1 << "\" height=\"" << g.PlotHeight
      << "\"/></clipPath></defs>\n"
      << "<rect width=\"" << width << "\" height=\"" << height << "\""
      << Paint("fill", Scene.Background) << "/>\n";

  out << "<g id=\"grid\" fill=\"none\" stroke-width=\"1\">\n";
  for (const TFigureGridLine& line : Scene.Grid) {
    const double at = line.At + 0.5;
    out << "<path" << Paint("stroke", line.Color) << " d=\"";
    if (line.Vertical)
      out << 'M' << Number(at) << ' ' << g.PlotTop << 'V' << g.PlotBottom;
    else
      out << 'M' << g.PlotLeft << ' ' << Number(at) << 'H' << g.PlotRight + 1;
    out << "\"/>\n";
  }
  out << "</g>\n";

  if (Figure.ColourMap) WriteColourMap(out, *Figure.ColourMap, Scene);

  out << "<g id=\"curves\" clip-path=\"url(#plot)\" fill=\"none\" stroke-width=\"1\" "
         "stroke-linejoin=\"round\">\n";
  if (Figure.XAxis == TPlotXAxis::xaSamples)
    for (const TPlotSamples& channel : Figure.Samples)
      out << PathElement(SamplesPath(Figure, channel, g), FigureColour(channel.Colour),
                         TLineStyle::lsSolid);
  const TColor32 text = Scene.LegendLook.TextColor;
  for (const TPlotSeries& series : Figure.Series) {
    TPathData path;
    for (std::size_t i = 0; i < std::min(series.X.size(), series.Values.size()); ++i)
      path.Add(Figure.XAxis == TPlotXAxis::xaFrequency ? g.FrequencyToX(series.X[i])
                                                       : g.SampleToX(series.X[i]),
               g.ValueToY(series.Values[i]));
    out << PathElement(path, FigureSeriesColour(series.Colour, series.Role, text),
                       FigureLineStyle(series.Role));
  }
  out << "</g>\n";

  const std::string font = " font-family=\"Verdana, 'DejaVu Sans', sans-serif\" font-size=\"" +
                           std::to_string(Scene.FontHeight) + "px\"";
  out << "<g id=\"labels\"" << font << Paint("fill", text) << ">\n";
  for (const TFigureLabel& label : Scene.Labels)
    WriteText(out, label.Text, label.Left, label.Top, label.Width, Scene.FontAscent);
  out << "</g>\n";

  if (!(Scene.Legend == TLegendBox{})) {
    const TLegendBox& box = Scene.Legend;
    const TLegendMetrics& m = Scene.LegendRows;
    out << "<g id=\"legend\"" << font << Paint("fill", text) << ">\n<rect x=\"" << box.Left + 0.5
        << "\" y=\"" << box.Top + 0.5 << "\" width=\"" << box.Right - box.Left - 1 << "\" height=\""
        << box.Bottom - box.Top - 1 << "\"" << Paint("fill", Scene.LegendLook.Fill)
        << Paint("stroke", Scene.LegendLook.Frame) << "/>\n";
    for (std::size_t i = 0; i < Scene.LegendShown.size(); ++i) {
      const TPlotLegendEntry& entry = Scene.LegendShown[i];
      const int32_t row = box.Top + m.Padding + static_cast<int32_t>(i) * m.Row;
      const double middle = row + m.Row / 2.0, x1 = box.Left + m.Padding;
      out << "<path fill=\"none\""
          << Paint("stroke", FigureSeriesColour(entry.Colour, entry.Role, text))
          << Dashes(FigureLineStyle(entry.Role)) << " d=\"M" << Number(x1) << ' ' << Number(middle)
          << 'H' << Number(x1 + m.Swatch) << "\"/>\n";
      WriteText(out, entry.Text, box.Left + 2 * m.Padding + m.Swatch, row, Scene.LegendWidths[i],
                Scene.FontAscent);
    }
    out << "</g>\n";
  }
  out << "</svg>\n";
  return out.str();
}
