#include "plot/FigureRendering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/AudioChart.h"
#include "chart/AxisMath.h"
#include "chart/ChartLegend.h"
#include "chart/Curves.h"
#include "chart/PlotGeometry.h"
#include "chart/PointCurves.h"
#include "signal/DomainChannel.h"

namespace {
constexpr TColor kGridColor = 13669216; // 0xD09360, the main window's
constexpr uint8_t kCompanionAlpha = 0x50;

TColor32 ColourOf(int32_t Index) {
  return InitialChannelColor(Index % 8);
}

TColor32 SeriesColour(int32_t Index, TSeriesRole Role, TColor32 Neutral) {
  const TColor32 colour = Index == kNeutralColour ? Neutral : ColourOf(Index);
  return Role == TSeriesRole::srCompanion ? WithAlpha(colour, kCompanionAlpha) : colour;
}

TLineStyle StyleOf(TSeriesRole Role) {
  switch (Role) {
  case TSeriesRole::srFit:
    return TLineStyle::lsDashed;
  case TSeriesRole::srLevel:
    return TLineStyle::lsDotted;
  case TSeriesRole::srCurve:
  case TSeriesRole::srCompanion:
    break;
  }
  return TLineStyle::lsSolid;
}

// "250 ms", or "1.5 s" on an axis that reaches a second.
std::string MillisecondText(TFrame Milliseconds, double Upper) {
  char text[32];
  if (Upper >= 1000)
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(Milliseconds) / 1000);
  else
    std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(Milliseconds));
  return text;
}

// The time grid's step: the least of 1, 2, 5 x 10^k units whose labels,
// each as wide as the widest with a gap of two text heights, fit the plot.
TFrame FittingTimeStep(TAudioChart& Chart) {
  TAudioChartXAxis& x = Chart.XAxis();
  TBitmap32& image = Chart.BackgroundImage();
  const TFrame span = std::max<TFrame>(x.SampleCount(), 1);
  const auto label = [&](TFrame n) {
    return (x.TimeLabelText ? x.TimeLabelText(n) : SampleText(n)) + x.LabelUnit();
  };
  const int32_t widest = std::max(image.TextWidth(label(x.TimeUpper())),
                                  image.TextWidth(label(x.TimeUpper() / 3 * 2 + 1)));
  const double room = widest + 2.0 * image.TextHeight("J");
  for (TFrame decade = 1;; decade *= 10)
    for (const TFrame m : {1, 2, 5}) {
      const TFrame step = m * decade;
      if (static_cast<double>(span) / static_cast<double>(step) * room <= Chart.PlotWidth() ||
          step >= span)
        return step;
    }
}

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
} // namespace

int32_t PictureFontHeight(TPictureSize Size) {
  const double side = std::min(Size.Width, Size.Height);
  return std::clamp(static_cast<int32_t>(std::lround(side / 40)), 10, 40);
}

void ConfigureFigureChart(TAudioChart& Chart, const TPlotFigure& Figure, TPictureSize Size) {
  const int32_t h = PictureFontHeight(Size);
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
  // Room for the labels that stand out of the plot at its edges.
  Chart.Margin().SetLeft(h / 2);
  Chart.Margin().SetTop(h);
  Chart.Margin().SetRight(2 * h);
  Chart.Margin().SetBottom(h / 2);

  TAudioChartXAxis& x = Chart.XAxis();
  x.SetColorDark(kGridColor);
  x.SetColorLight(kGridColor);
  x.SetLabelPosition(TXAxisLabelPosition::xalpBottomOutside);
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
    if (Figure.XAxis == TPlotXAxis::xaMilliseconds) {
      x.SetLabelUnit("");
      x.TimeLabelText = [upper = Figure.XUpper](TFrame Ms) { return MillisecondText(Ms, upper); };
    } else {
      x.SetLabelUnit(" ");
    }
  }

  TAudioChartYAxis& y = Chart.YAxis();
  y.SetColorDark(kGridColor);
  y.SetColorLight(kGridColor);
  y.SetLabelPosition(TYAxisLabelPosition::yalpLeftOutside);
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
  // Once more, with the labels' final width.
  Chart.Resize(Size.Width, Size.Height);
  if (!frequency) {
    x.SetAutoGranularity(false);
    x.SetTimeGranularity(FittingTimeStep(Chart));
  }
}

void PaintFigure(TAudioChart& Chart, const TPlotFigure& Figure) {
  TBitmap32& buffer = Chart.Buffer();
  const TPlotGeometry g = Chart.Geometry();
  const TColor32 text = Color32(Chart.Font().Color);

  if (Figure.XAxis == TPlotXAxis::xaSamples)
    for (const TPlotSamples& channel : Figure.Samples) {
      const std::vector<float> samples =
          Figure.Power ? HeldAtFloor(channel.Samples, Figure.YLower) : channel.Samples;
      DrawTimeComplete(
          buffer, g,
          TTimeCurve{samples.data(), static_cast<TFrame>(samples.size()), ColourOf(channel.Colour)},
          Figure.Power);
    }
  const TPointAxis axis =
      Figure.XAxis == TPlotXAxis::xaFrequency ? TPointAxis::paFrequency : TPointAxis::paTime;
  for (const TPlotSeries& series : Figure.Series)
    DrawPointCurve(buffer, g, axis,
                   TPointCurve{series.X, series.Values,
                               SeriesColour(series.Colour, series.Role, text),
                               StyleOf(series.Role)});

  std::vector<TLegendEntry> entries;
  for (const TPlotLegendEntry& entry : Figure.Legend)
    entries.push_back(
        {entry.Text, SeriesColour(entry.Colour, entry.Role, text), StyleOf(entry.Role)});
  TLegendLook look;
  look.TextColor = text;
  look.Fill = WithAlpha(Color32(Chart.Color()), 0xE0);
  look.Frame = Chart.YAxis().ColorDark32();
  look.Quality = Chart.FontQuality();
  DrawLegend(buffer, Chart.BackgroundImage(), g, entries, look);
}

QImage RenderFigure(const TPlotFigure& Figure, TPictureSize Size) {
  TAudioChart chart;
  ConfigureFigureChart(chart, Figure, Size);
  chart.PaintBuffer();
  PaintFigure(chart, Figure);
  return chart.Buffer().Image().copy();
}
