#include "chart/figures/FigureRendering.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QFont>
#include <QFontMetrics>

#include "chart/AudioChart.h"
#include "chart/Curves.h"
#include "chart/PlotGeometry.h"
#include "chart/PointCurves.h"
#include "chart/figures/ColourMapLayout.h"
#include "chart/figures/FigurePalette.h"

namespace {
constexpr TColor kGridColor = 13669216; // 0xD09360, the main window's
// A legend beside the plot keeps this far from it and from the picture's edge.
constexpr int32_t kLegendGap = 4;
// ... and is drawn there only while the plot keeps this share of the width.
constexpr double kLeastPlotShare = 0.55;

// The power renderer draws levels below the plot as far down as they go
// (20 lg 1e-20 for a zero): a sample quieter than the axis's floor is drawn
// at the floor, where the curve leaves the plot.
std::vector<float> HeldAtFloor(const std::vector<float>& Samples, double FloorDb) {
  const auto floor = static_cast<float>(std::pow(10.0, FloorDb / 20));
  std::vector<float> held(Samples);
  for (float& x : held)
    if (std::fabs(x) < floor) x = floor;
  return held;
}

// A reduced channel's kept samples spread over the frames they stand for.
TPlotGeometry ChannelGeometry(const TPlotGeometry& G, const TPlotSamples& Channel) {
  if (!(Channel.Span > 0) || Channel.Samples.empty()) return G;
  const double scale = static_cast<double>(Channel.Samples.size()) / Channel.Span;
  return TPlotGeometry::Make(
      G.PlotLeft, G.PlotTop, G.PlotWidth, G.PlotHeight, G.ValueUpper - G.ValueSpan, G.ValueUpper,
      static_cast<TFrame>(std::llround(static_cast<double>(G.TimeLower) * scale)),
      static_cast<TFrame>(std::llround(static_cast<double>(G.TimeUpper) * scale)), G.FreqLower,
      G.FreqUpper);
}

std::vector<TLegendEntry> LegendEntries(const TPlotFigure& Figure, TColor32 Text) {
  std::vector<TLegendEntry> entries;
  for (const TPlotLegendEntry& entry : Figure.Legend)
    entries.push_back({entry.Text, FigureSeriesColour(entry.Colour, entry.Role, Text),
                       FigureLineStyle(entry.Role)});
  return entries;
}

// The value step widened until its labels stand a text height and a half
// apart: a given step doubled, an automatic one to the next of 1, 2, 5 x 10^k.
void SpreadValueLabels(TAudioChart& Chart, bool Given) {
  TAudioChartYAxis& y = Chart.YAxis();
  const double least = 1.5 * Chart.Font().Height * y.UnitsPerPixel();
  double step = y.ValueGranularity();
  if (!(step > 0) || !(least > 0) || step >= least) return;
  while (step < least) {
    if (Given) {
      step *= 2;
    } else {
      const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
      const double m = std::round(step / decade);
      step = (m < 2 ? 2 : m < 5 ? 5 : 10) * decade;
    }
  }
  y.SetAutoGranularity(false);
  y.SetValueGranularity(step);
}
} // namespace

TLegendLook LegendLookOf(TAudioChart& Chart) {
  TLegendLook look;
  look.TextColor = Color32(Chart.Font().Color);
  look.Fill = WithAlpha(Color32(Chart.Color()), 0xE0);
  look.Frame = Chart.YAxis().ColorDark32();
  look.Quality = Chart.FontQuality();
  return look;
}

namespace {
// The map's cells, rounded to whole pixels so that neighbours meet, and
// the colour bar with its labels.
void PaintColourMap(TAudioChart& Chart, const TPlotColourMap& Map, TColor32 Text) {
  TBitmap32& buffer = Chart.Buffer();
  const TPlotGeometry g = Chart.Geometry();
  const auto at = [](double Pixel) { return static_cast<int32_t>(std::lround(Pixel)); };
  buffer.SetClipRect(g.PlotLeft, g.PlotTop, g.PlotRight + 1, g.PlotBottom);
  for (const TColourCell& cell : ColourMapCells(Map, g))
    buffer.FillRectS(at(cell.Left), at(cell.Top), at(cell.Right), at(cell.Bottom), cell.Colour);
  buffer.ResetClipRect();
  const int32_t h = Chart.Font().Height;
  const TColourBar bar = ColourBarLayout(Map, g, h);
  for (const TColourCell& step : bar.Steps)
    buffer.FillRectS(at(step.Left), at(step.Top), at(step.Right), at(step.Bottom), step.Colour);
  for (const TColourBarLabel& label : bar.Labels)
    buffer.RenderText(at(label.Left), at(label.Middle - h / 2.0), label.Text, Chart.FontQuality(),
                      WithAlpha(Text, Chart.FontAlpha()));
}
} // namespace

int32_t PictureFontHeight(TPictureSize Size) {
  const double side = std::min(Size.Width, Size.Height);
  return std::clamp(static_cast<int32_t>(std::lround(side / 40)), 10, 40);
}

void ConfigureFigureChart(TAudioChart& Chart, const TPlotFigure& Figure, TPictureSize Size,
                          int32_t LegendRoom, int32_t FontHeight) {
  const int32_t h = FontHeight > 0 ? FontHeight : PictureFontHeight(Size);
  TFont font;
  font.Name = "Verdana";
  font.Height = h;
  font.Color = SystemColor::clBtnText;
  Chart.SetFont(font);
  Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  Chart.SetFontQuality(2);
  Chart.Resize(Size.Width, Size.Height);
  const bool frequency = Figure.XAxis == TPlotXAxis::xaFrequency;
  Chart.SetDomainType(frequency ? TDomainType::dtFrequencyDomain : TDomainType::dtTimeDomain);
  // The labels are the figure's own (FigureAxes.h): the margins keep their
  // room, and room for the labels that stand out of the plot at its edges.
  Chart.Margin().SetLeft(h / 2);
  Chart.Margin().SetTop(h);
  Chart.Margin().SetRight(2 * h + LegendRoom + (Figure.ColourMap ? ColourBarRoom(h) : 0));
  Chart.Margin().SetBottom(h / 2 + h + 2);

  TAudioChartXAxis& x = Chart.XAxis();
  x.SetColorDark(kGridColor);
  x.SetColorLight(kGridColor);
  x.SetLabelPosition(TXAxisLabelPosition::xalpNone);
  x.SetOverview(false);
  x.SetMaximumTimeLimit(false);
  x.SetAutoGranularity(true);
  if (frequency) {
    x.SetLowestFrequency(0);
    x.SetSampleRate(2 * Figure.XUpper);
    x.SetFrequencyRange(Figure.XLower, Figure.XUpper);
    x.SetLabelUnit("Hz");
  } else {
    const auto lower = static_cast<TFrame>(std::floor(Figure.XLower));
    const auto upper = static_cast<TFrame>(std::ceil(Figure.XUpper));
    x.SetMaximumTime(upper);
    x.SetTimeRange(lower, upper);
  }

  TAudioChartYAxis& y = Chart.YAxis();
  y.SetColorDark(kGridColor);
  y.SetColorLight(kGridColor);
  y.SetLabelPosition(TYAxisLabelPosition::yalpNone);
  y.SetStyle(TYAxisStyle::yasLinear10);
  y.SetCenter(false);
  y.SetLabelUnit(Figure.YUnit);
  if (Figure.YStep > 0) {
    y.SetAutoGranularity(false);
    y.SetValueGranularity(Figure.YStep);
  }
  y.SetLimits(Figure.YLower, Figure.YUpper);
  y.SetValueRange(Figure.YLower, Figure.YUpper);
  if (!(Figure.YStep > 0)) {
    y.SetMFGranularity(true);
    y.SetAutoGranularity(true);
  }
  // Once more, with the value labels' width left of the plot.
  Chart.Resize(Size.Width, Size.Height);
  SpreadValueLabels(Chart, Figure.YStep > 0);
  Chart.Margin().SetLeft(h / 2 + FigureValueLabelRoom(Chart));
  Chart.Resize(Size.Width, Size.Height);
  if (!frequency) {
    x.SetAutoGranularity(false);
    x.SetTimeGranularity(FigureTimeStep(Chart, Figure));
  }
}

TLegendBox PaintFigure(TAudioChart& Chart, const TPlotFigure& Figure, TLegendPlacement Placement) {
  TBitmap32& buffer = Chart.Buffer();
  const TPlotGeometry g = Chart.Geometry();
  const TColor32 text = Color32(Chart.Font().Color);
  // The labels and the legend in the chart's font, as they were measured:
  // the buffer keeps its own (a zoom gesture's, say) otherwise.
  buffer.SetFont(Chart.BackgroundImage().Font());
  for (const TFigureLabel& label : FigureLabels(Chart, Figure))
    buffer.RenderText(label.Left, label.Top, label.Text, Chart.FontQuality(),
                      WithAlpha(text, Chart.FontAlpha()));

  if (Figure.XAxis == TPlotXAxis::xaSamples)
    for (const TPlotSamples& channel : Figure.Samples) {
      const std::vector<float> samples =
          Figure.Power ? HeldAtFloor(channel.Samples, Figure.YLower) : channel.Samples;
      DrawTimeComplete(buffer, ChannelGeometry(g, channel),
                       TTimeCurve{samples.data(), static_cast<TFrame>(samples.size()),
                                  FigureColour(channel.Colour)},
                       Figure.Power);
    }
  if (Figure.ColourMap) PaintColourMap(Chart, *Figure.ColourMap, text);
  const TPointAxis axis =
      Figure.XAxis == TPlotXAxis::xaFrequency ? TPointAxis::paFrequency : TPointAxis::paTime;
  for (const TPlotSeries& series : Figure.Series)
    DrawPointCurve(buffer, g, axis,
                   TPointCurve{series.X, series.Values,
                               FigureSeriesColour(series.Colour, series.Role, text),
                               FigureLineStyle(series.Role)});

  if (Figure.Legend.empty()) return {};
  const std::vector<TLegendEntry> entries = LegendEntries(Figure, text);
  const TLegendBox size = LegendSize(Chart.BackgroundImage(), entries);
  TLegendBox box;
  if (Placement == TLegendPlacement::lpBeside) {
    const int32_t left = g.PlotRight + 2 * Chart.Font().Height;
    box = {left, g.PlotTop, left + size.Right, g.PlotTop + size.Bottom};
  } else {
    const TLegendCorner corner = LeastCoveredCorner(buffer, Chart.BackgroundImage(), g, size);
    if (Placement == TLegendPlacement::lpUncovered && corner.Covered > 0) return {};
    box = corner.Box;
  }
  DrawLegendAt(buffer, box, entries, LegendLookOf(Chart));
  return box;
}

namespace {
// In a corner, else beside the plot when that leaves it enough room.
TPaintedFigure PaintWithLegend(const TPlotFigure& Figure, TPictureSize Size, int32_t FontHeight) {
  const auto paint = [&](int32_t LegendRoom, TLegendPlacement Placement) {
    TPaintedFigure painted{std::make_unique<TAudioChart>(), {}, Figure.Legend};
    ConfigureFigureChart(*painted.Chart, Figure, Size, LegendRoom, FontHeight);
    painted.Chart->PaintBuffer();
    painted.Legend = PaintFigure(*painted.Chart, Figure, Placement);
    return painted;
  };
  // A colour map covers the whole plot: its legend goes where it hides least.
  TPaintedFigure painted =
      paint(0, Figure.ColourMap ? TLegendPlacement::lpLeastCovered : TLegendPlacement::lpUncovered);
  const std::vector<TLegendEntry> entries =
      LegendEntries(Figure, Color32(painted.Chart->Font().Color));
  if (!entries.empty() && painted.Legend == TLegendBox{}) {
    const TLegendBox size = LegendSize(painted.Chart->BackgroundImage(), entries);
    const int32_t room = size.Right + kLegendGap;
    if (painted.Chart->PlotWidth() - room >= kLeastPlotShare * Size.Width &&
        size.Bottom <= painted.Chart->PlotHeight())
      painted = paint(room, TLegendPlacement::lpBeside);
  }
  return painted;
}
} // namespace

TPaintedFigure PaintFigurePicture(const TPlotFigure& Figure, TPictureSize Size,
                                  int32_t FontHeight) {
  TPaintedFigure painted = PaintWithLegend(Figure, Size, FontHeight);
  const auto optional = [](const TPlotLegendEntry& E) { return E.Optional; };
  if (painted.Legend == TLegendBox{} &&
      std::any_of(Figure.Legend.begin(), Figure.Legend.end(), optional)) {
    TPlotFigure reduced = Figure;
    std::erase_if(reduced.Legend, optional);
    painted = PaintWithLegend(reduced, Size, FontHeight);
  }
  if (painted.Legend == TLegendBox{}) painted.Shown.clear();
  return painted;
}

TRenderedFigure RenderFigureScene(const TPlotFigure& Figure, TPictureSize Size) {
  TPaintedFigure painted = PaintFigurePicture(Figure, Size);
  const std::vector<TPlotLegendEntry>& shown = painted.Shown;
  std::unique_ptr<TAudioChart>& chart = painted.Chart;
  const TLegendBox legend = painted.Legend;
  TPlotFigure keys;
  keys.Legend = shown;
  const std::vector<TLegendEntry> entries = LegendEntries(keys, Color32(chart->Font().Color));
  TRenderedFigure rendered{chart->Buffer().Image().copy(), {}};
  TFigureScene& scene = rendered.Scene;
  scene.Size = Size;
  scene.Geometry = chart->Geometry();
  scene.FontHeight = chart->Font().Height;
  scene.FontAscent = QFontMetrics(chart->Font().ToQFont(true)).ascent();
  scene.Labels = FigureLabels(*chart, Figure);
  scene.Grid = FigureGrid(*chart);
  scene.Legend = legend;
  scene.LegendShown = shown;
  scene.LegendRows = LegendMetrics(chart->BackgroundImage(), entries);
  for (const TLegendEntry& entry : entries)
    scene.LegendWidths.push_back(chart->BackgroundImage().TextWidth(entry.Text));
  scene.LegendLook = LegendLookOf(*chart);
  scene.Background = Color32(chart->Color());
  return rendered;
}

QImage RenderFigure(const TPlotFigure& Figure, TPictureSize Size) {
  return RenderFigureScene(Figure, Size).Image;
}
