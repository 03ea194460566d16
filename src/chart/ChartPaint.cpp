// A repaint: background, curves, markers, gesture feedback, then OnPaint.
#include <algorithm>
#include <cstdlib>

#include "chart/AudioChart.h"
#include "chart/Curves.h"
#include "chart/PlotGeometry.h"
#include "chart/Rounding.h"

void TAudioChart::PaintBuffer() {
  ApplyDomainChanges();
  FBuffer.BeginUpdate();
  if (FBackgroundDirty) RebuildBackground();
  FBackground.DrawMode = FBlend ? TDrawMode::dmBlend : TDrawMode::dmOpaque;
  FBackground.MasterAlpha = FBlendAlpha;
  FBackground.DrawTo(FBuffer);
  // Curves end at the plot's edges: a value off the scale (a power far
  // below the range, say) must not run over the axis labels.
  FBuffer.SetClipRect(FPlotLeft, FPlotTop, FPlotRight + 1, FPlotBottom);
  PaintCurves();
  FBuffer.ResetClipRect();
  if (FXAxis->Marker().Visible()) PaintMarkers();
  if (FMouseState == TChartMouseState::cmsZoom) PaintGesture();
  if (OnPaint) OnPaint(*this, FBuffer);
  FBuffer.EndUpdate();
}

void TAudioChart::PaintCurves() {
  if (FDrawingStyle == TDrawingStyle::dsNone) return;
  const TPlotGeometry g = Geometry();
  const bool complete = FDrawingStyle == TDrawingStyle::dsComplete;
  // dsFast shows the active channel in its own colour.
  auto colorOf = [&](const TDomainChannel& Channel, int32_t Index) {
    return !complete && Index == FActiveChannel ? FActiveChannelColor : Channel.Color32();
  };
  const TTimeDomain* time = TimeDomain();
  auto timeCurve = [&](int32_t i, TFrame Length) {
    const TTimeDomainChannel& channel = time->Channels().Items(i);
    return TTimeCurve{channel.ChannelData.data(), Length, colorOf(channel, i)};
  };

  if (FDomainType == TDomainType::dtTimeDomain) {
    if (!time) return;
    // Read once: the audio thread may write on meanwhile, but only beyond
    // what it has published, inside storage it reserved.
    const TFrame length = time->Readable();
    const bool power = FTimeDomainType == TTimeDomainType::tdtPower;
    for (int32_t i = 0; i < time->Channels().Count(); ++i) {
      if (!time->Channels().Items(i).Visible()) continue;
      if (complete)
        DrawTimeComplete(FBuffer, g, timeCurve(i, length), power);
      else
        DrawTimeFast(FBuffer, g, timeCurve(i, length), power);
    }
    return;
  }
  if (FDomainType != TDomainType::dtFrequencyDomain) return;
  const TFrequencyDomain* frequency = FrequencyDomain();
  if (!frequency) return;

  if (FFrequencyDomainType == TFrequencyDomainType::fdtTimeMag) {
    if (!complete || !time) return;
    const TFrame length = time->Readable();
    for (int32_t i = 0; i < time->Channels().Count(); ++i)
      if (time->Channels().Items(i).Visible())
        DrawTimeMagnitude(FBuffer, g, timeCurve(i, length), FXAxis->SampleRate(), FScratchFloat);
    return;
  }

  const double binWidth = frequency->Samplerate() * frequency->FFTSizeReciprocal();
  const uint32_t half = frequency->HalfFFTSize();
  for (int32_t i = 0; i < frequency->Channels().Count(); ++i) {
    const TFrequencyDomainChannel& channel = frequency->Channels().Items(i);
    if (!channel.Visible()) continue;
    // Never read past what the channel holds, whatever the container says.
    if (channel.Spectrum.size() < std::size_t{half} * 2 || channel.Magnitude.size() < half + 1u)
      continue;
    const TSpectrumCurve curve{channel.Spectrum.data(), channel.Magnitude.data(), half,
                               channel.PhaseMode, colorOf(channel, i)};
    if (complete)
      DrawFrequencyComplete(FBuffer, g, binWidth, FFrequencyDomainType, curve, FScratch);
    else
      DrawFrequencyFast(FBuffer, g, binWidth, FFrequencyDomainType, curve, FScratch);
  }
  FBuffer.Changed();
}

void TAudioChart::PaintMarkers() {
  const TAudioChartXAxisMarker& m = FXAxis->Marker();
  const int32_t top = FPlotTop, bottom = FPlotBottom;
  auto fillBar = [&](int32_t X1, int32_t X2) {
    FBuffer.FillRectTS(X1, FPlotTop, X2, FPlotBottom, m.RangeBarColor32());
  };
  if (FXAxis->Style() == TXAxisStyle::xasTime) {
    const double b = FXAxis->PixelsPerSample();
    const TFrame lower = FXAxis->TimeLower(), upper = FXAxis->TimeUpper();
    auto drawMarker = [&](TFrame Value, TColor32 Color) {
      if (Value < lower || Value >= upper) return;
      const int32_t x = RoundPixel(static_cast<double>(Value - lower) * b + FPlotLeft - 0.5);
      FBuffer.VertLineTS(x, top, bottom, Color);
    };
    drawMarker(m.ValueTimeB(), m.ColorMarkerB32());
    drawMarker(m.ValueTimeA(), m.ColorMarkerA32());
    if (m.RangeBarVisible()) {
      const auto hi = static_cast<double>(std::max(m.ValueTimeA(), m.ValueTimeB()));
      const auto lo = static_cast<double>(std::min(m.ValueTimeA(), m.ValueTimeB()));
      const auto first = static_cast<double>(lower);
      const int32_t u = RoundPixel(b * hi - b * first - 0.5);
      const int32_t l = RoundPixel(b * lo - b * first - 0.5);
      fillBar(l < 0 ? FPlotLeft : FPlotLeft + l, FPlotLeft + std::min(FPlotWidth, u));
    }
    return;
  }
  auto place = [&](double Frequency, double Shift, TColor32 Color) {
    int32_t x = RoundPixel(FXAxis->FrequencyToPosition(static_cast<float>(Frequency)) * FPlotWidth +
                           FPlotLeft + Shift);
    if (x < FPlotLeft)
      x = FPlotLeft;
    else if (x > FPlotRight)
      x = FPlotRight;
    else
      FBuffer.VertLineTS(x, top, bottom, Color);
    return x;
  };
  const int32_t xa = place(m.ValueFreqA(), 0, m.ColorMarkerA32());
  const int32_t xb = place(m.ValueFreqB(), -0.5, m.ColorMarkerB32());
  if (m.RangeBarVisible()) fillBar(std::min(xa, xb), std::max(xa, xb));
}

void TAudioChart::PaintGesture() {
  const TPoint s = FZoomStart, c = FZoomCurrent;
  const int32_t dy = std::abs(c.Y - s.Y);
  if (dy <= 5) return;
  TFont font = FBuffer.Font();
  font.Name = "Arial";
  font.SetSize(std::clamp(dy / 4, 12, 28));
  FBuffer.SetFont(font);
  const TColor32 color = FRectColor;
  auto text = [&](const std::string& Text, int32_t X, int32_t Y) {
    FBuffer.RenderText(X, Y, Text, FFontQuality, color);
  };
  if (s.X < c.X && s.Y < c.Y) {
    FBuffer.FrameRectTS(s.X, s.Y, c.X, c.Y, color);
  } else if (s.X < c.X) {
    const std::string t = "Reset Y-Axis";
    text(t, s.X, s.Y - FBuffer.TextHeight(t));
  } else if (s.Y < c.Y) {
    const std::string t = "Reset X-Axis";
    text(t, s.X - FBuffer.TextWidth(t), s.Y);
  } else {
    const std::string t = "Reset Axis";
    text(t, s.X - FBuffer.TextWidth(t), s.Y - FBuffer.TextHeight(t));
  }
}
