// The cached background: fill, grids and axis labels.
#include <algorithm>
#include <cmath>

#include "chart/AudioChart.h"
#include "chart/Rounding.h"

void TAudioChart::RebuildBackground() {
  if (FDestroying) return;
  FBackground.BeginUpdate();
  FBackground.SetSize(FBuffer.Width(), FBuffer.Height());
  if (FTransparent) {
    if (OnPaintParent) OnPaintParent(FBackground);
  } else {
    FBackground.FillRectS(0, 0, FBackground.Width(), FBackground.Height(), Color32(FColor));
  }
  FYAxis->DrawGrid(FBackground);
  FXAxis->DrawGrid(FBackground);
  FYAxis->DrawLabels(FBackground);
  FXAxis->DrawLabels(FBackground);
  FBackgroundDirty = false;
  FBackground.EndUpdate();
}

namespace {
// A label in the chart's text style: anti-aliased at the quality level, or
// plain glyphs in the font's colour. A label that would stick out of the
// image (the top value's, the last time's) is moved inside, whole.
void DrawLabel(TBitmap32& Image, int32_t X, int32_t Y, const std::string& Text, uint8_t Quality,
               TColor32 Color) {
  X = std::max(0, std::min(X, Image.Width() - Image.TextWidth(Text)));
  Y = std::max(0, std::min(Y, Image.Height() - Image.TextHeight(Text)));
  if (Quality > 0)
    Image.RenderText(X, Y, Text, Quality, Color);
  else
    Image.Textout(X, Y, Text);
}
} // namespace

void TAudioChartYAxis::DrawGrid(TBitmap32& Image) {
  const TAudioChart& c = FChart;
  for (const TGridPosition& g : ValueGridPositions(FValueGranularity, FValueSpan, FZeroFraction))
    Image.HorzLineTS(c.PlotLeft(), RoundPixel(c.PlotTop() + g.Position * c.PlotHeight()),
                     c.PlotRight(), g.Dark ? FColorDark : FColorLight);
}

void TAudioChartYAxis::DrawLabels(TBitmap32& Image) {
  if (FLabelPosition == TYAxisLabelPosition::yalpNone || FValueSpan == 0) return;
  const TAudioChart& c = FChart;
  const double a = FValueGranularity / FValueSpan;
  const TColor32 color = LabelColor();
  for (const TGridPosition& g : ValueGridPositions(FValueGranularity, FValueSpan, FZeroFraction)) {
    const double v = (FZeroFraction - g.Position) * FValueSpan;
    const TValueLabel label = ValueLabelText(v, a * FValueGranularity, FLabelUnit);
    const double lift = label.IsZero && c.FontQuality() == 0 ? 0.52 : 0.55;
    const int32_t height = Image.TextHeight(label.Text);
    int32_t y = RoundPixel(c.PlotTop() + g.Position * c.PlotHeight() - height * lift);
    // The edge values stay inside the plot's rows, clear of the time or
    // frequency labels outside it ("-40dB" over "20Hz" otherwise).
    const TXAxisLabelPosition x = c.XAxis().LabelPosition();
    if (x == TXAxisLabelPosition::xalpBottomOutside) y = std::min(y, c.PlotBottom() - height);
    if (x == TXAxisLabelPosition::xalpTopOutside) y = std::max(y, c.PlotTop());
    // The zero lines up its digit with the digits of the negative labels.
    const int32_t left =
        c.PlotLeft() - Image.TextWidth(label.IsZero ? "-0" + FLabelUnit : label.Text);
    DrawLabel(Image, left, y, label.Text, c.FontQuality(), color);
  }
}

void TAudioChartXAxis::DrawGrid(TBitmap32& Image) {
  const TAudioChart& c = FChart;
  const int32_t top = c.PlotTop(), bottom = c.PlotBottom() - 1;
  if (FStyle == TXAxisStyle::xasTime) {
    for (const TGridPosition& p :
         TimeGridPositions(FTimeGranularity, FSampleCount, FTimeZeroPosition, false))
      Image.VertLineTS(c.PlotLeft() + RoundPixel(c.PlotWidth() * p.Position - 0.5), top, bottom,
                       p.Dark ? FColorDark : FColorLight);
  } else if (FStyle == TXAxisStyle::xasFrequencyLogarithmic) {
    for (const TGridPosition& f : LogGridFrequencies(FFreqLower, FFreqUpper))
      Image.VertLineTS(
          RoundPixel(FrequencyToPosition(static_cast<float>(f.Position)) * c.PlotWidth() +
                     c.PlotLeft()),
          top, bottom, f.Dark ? FColorDark : FColorLight);
  } else {
    return;
  }

  // The overview bar: which part of the whole range is in view.
  if (!FOverview || c.PlotBottom() - 2 - FOverviewWidth <= c.PlotTop()) return;
  int32_t x1, x2;
  if (FStyle == TXAxisStyle::xasTime) {
    x1 = std::max(c.PlotLeft(),
                  RoundPixel(FTimeLower * FMaximumTimeReciprocal * c.PlotWidth() + c.PlotLeft()));
    x2 = std::min(
        RoundPixel(c.PlotLeft() + FTimeUpper * FMaximumTimeReciprocal * c.PlotWidth() - 0.5),
        c.PlotRight());
  } else {
    // Without a lowest frequency the whole range has no logarithmic extent.
    if (!(FLowestFrequency > 0)) return;
    const double q = c.PlotWidth() / std::log(FSampleRate / 2 / FLowestFrequency);
    x1 = c.PlotLeft() + std::max(0, RoundPixel(std::log(FFreqLower / FLowestFrequency) * q));
    x2 = std::min(c.PlotLeft() + RoundPixel(std::log(FFreqUpper / FLowestFrequency) * q - 0.5),
                  c.PlotRight());
  }
  const int32_t lowest = c.PlotBottom() - 2;
  Image.FillRectTS(x1, lowest - FOverviewWidth + 1, x2 + 1, lowest + 1, FColorLight);
}

void TAudioChartXAxis::DrawLabels(TBitmap32& Image) {
  const TAudioChart& c = FChart;
  int32_t y = 0;
  switch (FLabelPosition) {
  case TXAxisLabelPosition::xalpNone:
    return;
  case TXAxisLabelPosition::xalpBottomInside:
    y = c.PlotBottom() - Image.TextHeight("J");
    break;
  case TXAxisLabelPosition::xalpBottomOutside:
    y = c.PlotBottom();
    break;
  case TXAxisLabelPosition::xalpTopInside:
    y = c.PlotTop();
    break;
  case TXAxisLabelPosition::xalpTopOutside:
    y = c.FMarginTop; // the band that the layout keeps above the plot
    break;
  }
  const TColor32 color = LabelColor();
  if (FStyle == TXAxisStyle::xasTime) {
    for (const TGridPosition& p :
         TimeGridPositions(FTimeGranularity, FSampleCount, FTimeZeroPosition, true)) {
      const TFrame n = TimeGridSample(p.Position, FTimeZeroPosition, FSampleCount);
      const std::string text = (TimeLabelText ? TimeLabelText(n) : SampleText(n)) + FLabelUnit;
      const int32_t x =
          c.PlotLeft() + RoundPixel(c.PlotWidth() * p.Position - Image.TextWidth(text) / 2.0);
      DrawLabel(Image, x, y, text, c.FontQuality(), color);
    }
  } else if (FStyle == TXAxisStyle::xasFrequencyLogarithmic) {
    for (double f : LogLabelFrequencies(FFreqLower, FFreqUpper)) {
      const std::string text = FrequencyLabelText(f, FLabelUnit);
      const int32_t x = RoundPixel(FrequencyToPosition(static_cast<float>(f)) * c.PlotWidth() +
                                   c.PlotLeft() - Image.TextWidth(text) / 2.0);
      DrawLabel(Image, x, y, text, c.FontQuality(), color);
    }
  }
}
