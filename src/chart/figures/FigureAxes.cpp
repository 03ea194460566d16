#include "chart/figures/FigureAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/AudioChart.h"
#include "chart/AxisMath.h"
#include "chart/Rounding.h"

namespace {
// The steps 1, 2, 5 x 10^k from 10^Lowest, as long as they stay below Cap.
std::vector<double> RoundSteps(int Lowest, double Cap) {
  std::vector<double> steps;
  for (int e = Lowest; e < 300; ++e)
    for (const double m : {1.0, 2.0, 5.0}) {
      const double step = m * std::pow(10.0, e);
      steps.push_back(step);
      if (step >= Cap) return steps;
    }
  return steps;
}

// Keeps the labels in the order of Candidates, each that keeps Gap pixels
// clear of every label kept before it.
std::vector<TFigureLabel> Unclashed(const std::vector<TFigureLabel>& Candidates, int32_t GapX,
                                    int32_t GapY) {
  std::vector<TFigureLabel> kept;
  for (const TFigureLabel& c : Candidates) {
    const bool clear = std::all_of(kept.begin(), kept.end(), [&](const TFigureLabel& k) {
      return c.Left >= k.Left + k.Width + GapX || k.Left >= c.Left + c.Width + GapX ||
             c.Top >= k.Top + k.Height + GapY || k.Top >= c.Top + c.Height + GapY;
    });
    if (clear) kept.push_back(c);
  }
  return kept;
}

TFigureLabel Measured(TBitmap32& Image, std::string Text) {
  TFigureLabel label;
  label.Width = Image.TextWidth(Text);
  label.Height = Image.TextHeight(Text);
  label.Text = std::move(Text);
  return label;
}

// Inside the picture, whole, as the chart moves its edge labels.
void KeepInside(TFigureLabel& Label, const TAudioChart& Chart) {
  Label.Left = std::max(0, std::min(Label.Left, Chart.Width() - Label.Width));
  Label.Top = std::max(0, std::min(Label.Top, Chart.Height() - Label.Height));
}

// The value labels from the top edge to the bottom one, both included,
// each with the width it takes left of the plot.
struct TValueText {
  TValueLabel Label;
  double Value = 0;
  int32_t Room = 0;
};
std::vector<TValueText> ValueTexts(TAudioChart& Chart) {
  const TAudioChartYAxis& y = Chart.YAxis();
  TBitmap32& image = Chart.BackgroundImage();
  const double step = y.ValueGranularity(), upper = y.ValueUpper(), span = y.ValueSpan();
  std::vector<TValueText> texts;
  if (!(step > 0) || !(span > 0)) return texts;
  const double first = std::ceil((upper - span) / step - 1e-6),
               last = std::floor(upper / step + 1e-6);
  if (!(last - first < 1000)) return texts;
  for (double k = last; k >= first; --k) {
    TValueText t{ValueLabelText(k * step, step * step / span, y.LabelUnit()), k * step, 0};
    // The zero lines up its digit with the digits of the negative labels.
    t.Room = image.TextWidth(t.Label.IsZero ? "-0" + y.LabelUnit() : t.Label.Text);
    texts.push_back(t);
  }
  return texts;
}

// The edges first, then zero, then the rest, so that thinning keeps the
// range's ends readable.
std::vector<TFigureLabel> ValueLabels(TAudioChart& Chart) {
  const TAudioChartYAxis& y = Chart.YAxis();
  const std::vector<TValueText> texts = ValueTexts(Chart);
  std::vector<TFigureLabel> edges, zero, inner;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TValueText& t = texts[i];
    TFigureLabel label = Measured(Chart.BackgroundImage(), t.Label.Text);
    const double row =
        Chart.PlotTop() + (y.ValueUpper() - t.Value) / y.ValueSpan() * Chart.PlotHeight();
    label.Top = RoundPixel(row - label.Height * 0.55);
    // Off the time or frequency labels under the plot.
    label.Top = std::min(label.Top, Chart.PlotBottom() - label.Height);
    label.Left = Chart.PlotLeft() - t.Room;
    KeepInside(label, Chart);
    (i == 0 || i + 1 == texts.size() ? edges : t.Label.IsZero ? zero : inner).push_back(label);
  }
  edges.insert(edges.end(), zero.begin(), zero.end());
  edges.insert(edges.end(), inner.begin(), inner.end());
  return Unclashed(edges, 0, 0);
}

// The decades first, then the fives, then the twos.
std::vector<TFigureLabel> FrequencyLabels(TAudioChart& Chart) {
  const TAudioChartXAxis& x = Chart.XAxis();
  TBitmap32& image = Chart.BackgroundImage();
  std::vector<TFigureLabel> byRank[3];
  for (const double f : LogLabelFrequencies(x.FreqLower(), x.FreqUpper())) {
    TFigureLabel label = Measured(image, FrequencyLabelText(f, x.LabelUnit()));
    label.Left = RoundPixel(x.FrequencyToPosition(static_cast<float>(f)) * Chart.PlotWidth() +
                            Chart.PlotLeft() - label.Width / 2.0);
    label.Top = Chart.PlotBottom();
    KeepInside(label, Chart);
    const double mantissa = f / std::pow(10.0, std::floor(std::log10(f) + 1e-9));
    byRank[mantissa < 1.5 ? 0 : mantissa > 4 ? 1 : 2].push_back(label);
  }
  std::vector<TFigureLabel> ordered;
  for (const auto& rank : byRank)
    ordered.insert(ordered.end(), rank.begin(), rank.end());
  return Unclashed(ordered, image.TextHeight("J") / 2, 0);
}

std::vector<TFigureLabel> TimeLabels(TAudioChart& Chart, const TPlotFigure& Figure) {
  const TAudioChartXAxis& x = Chart.XAxis();
  TBitmap32& image = Chart.BackgroundImage();
  std::vector<TFigureLabel> labels;
  for (const TGridPosition& p :
       TimeGridPositions(x.TimeGranularity(), x.SampleCount(), x.TimeZeroPosition(), true)) {
    const TFrame n = TimeGridSample(p.Position, x.TimeZeroPosition(), x.SampleCount());
    TFigureLabel label = Measured(image, FigureTimeText(Figure, n));
    label.Left = Chart.PlotLeft() + RoundPixel(Chart.PlotWidth() * p.Position - label.Width / 2.0);
    label.Top = Chart.PlotBottom();
    KeepInside(label, Chart);
    labels.push_back(label);
  }
  return Unclashed(labels, image.TextHeight("J") / 2, 0);
}
} // namespace

std::string FigureTimeText(const TPlotFigure& Figure, TFrame Position) {
  char text[48];
  const auto n = static_cast<double>(Position);
  if (Figure.XAxis == TPlotXAxis::xaMilliseconds) {
    if (Figure.XUpper >= 1000)
      std::snprintf(text, sizeof text, "%g s", n / 1000);
    else
      std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(Position));
    return text;
  }
  if (!(Figure.SampleRate > 0)) return SampleText(Position);
  const double seconds = n / Figure.SampleRate;
  if (Figure.XUpper / Figure.SampleRate >= 1)
    std::snprintf(text, sizeof text, "%.6g s", seconds);
  else
    std::snprintf(text, sizeof text, "%.6g ms", seconds * 1000);
  return text;
}

TFrame FigureTimeStep(TAudioChart& Chart, const TPlotFigure& Figure) {
  const TAudioChartXAxis& x = Chart.XAxis();
  TBitmap32& image = Chart.BackgroundImage();
  const TFrame span = std::max<TFrame>(x.SampleCount(), 1);
  const int32_t widest =
      std::max(image.TextWidth(FigureTimeText(Figure, x.TimeUpper())),
               image.TextWidth(FigureTimeText(Figure, x.TimeUpper() / 3 * 2 + 1)));
  const double room = widest + 2.0 * image.TextHeight("J");
  const bool seconds = Figure.XAxis == TPlotXAxis::xaSamples && Figure.SampleRate > 0;
  const double unit = seconds ? Figure.SampleRate : 1;
  for (const double step : RoundSteps(seconds ? -6 : 0, static_cast<double>(span) / unit)) {
    const double samples = step * unit;
    // A step of whole samples, so that every label names its grid line's time.
    if (samples < 1 || std::fabs(samples - std::round(samples)) > 1e-6 * samples) continue;
    const auto n = static_cast<TFrame>(std::round(samples));
    if (static_cast<double>(span) / samples * room <= Chart.PlotWidth() || n >= span) return n;
  }
  return span;
}

int32_t FigureValueLabelRoom(TAudioChart& Chart) {
  int32_t room = 0;
  for (const TValueText& t : ValueTexts(Chart))
    room = std::max(room, t.Room);
  return room;
}

std::vector<TFigureLabel> FigureLabels(TAudioChart& Chart, const TPlotFigure& Figure) {
  std::vector<TFigureLabel> labels = ValueLabels(Chart);
  const std::vector<TFigureLabel> x =
      Figure.XAxis == TPlotXAxis::xaFrequency ? FrequencyLabels(Chart) : TimeLabels(Chart, Figure);
  labels.insert(labels.end(), x.begin(), x.end());
  return Unclashed(labels, 0, 0);
}

std::vector<TFigureGridLine> FigureGrid(const TAudioChart& Chart) {
  const TAudioChartXAxis& x = Chart.XAxis();
  const TAudioChartYAxis& y = Chart.YAxis();
  std::vector<TFigureGridLine> lines;
  for (const TGridPosition& g :
       ValueGridPositions(y.ValueGranularity(), y.ValueSpan(), y.ZeroFraction()))
    lines.push_back({false, RoundPixel(Chart.PlotTop() + g.Position * Chart.PlotHeight()),
                     g.Dark ? y.ColorDark32() : y.ColorLight32()});
  const TColor32 dark = x.ColorDark32(), light = x.ColorLight32();
  if (x.Style() == TXAxisStyle::xasTime) {
    for (const TGridPosition& p :
         TimeGridPositions(x.TimeGranularity(), x.SampleCount(), x.TimeZeroPosition(), false))
      lines.push_back({true, Chart.PlotLeft() + RoundPixel(Chart.PlotWidth() * p.Position - 0.5),
                       p.Dark ? dark : light});
  } else {
    for (const TGridPosition& f : LogGridFrequencies(x.FreqLower(), x.FreqUpper()))
      lines.push_back(
          {true,
           RoundPixel(x.FrequencyToPosition(static_cast<float>(f.Position)) * Chart.PlotWidth() +
                      Chart.PlotLeft()),
           f.Dark ? dark : light});
  }
  return lines;
}
