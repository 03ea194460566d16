// dsFast: one-pixel aliased lines and spans, blended pixel by pixel through
// the bitmap's combine routine and confined to the plot rectangle.
#include <algorithm>
#include <cmath>

#include "chart/Bitmap32.h"
#include "chart/Curves.h"
#include "chart/Rounding.h"
#include "chart/SpectrumValues.h"

namespace {
class TPlotPen {
public:
  TPlotPen(TBitmap32& Bitmap, const TPlotGeometry& G, TColor32 Color)
      : FBitmap(Bitmap), FColor(Color), FLeft(std::max(G.PlotLeft, 0)),
        FTop(std::max(G.PlotTop, 0)), FRight(std::min(G.PlotRight, Bitmap.Width())),
        FBottom(std::min(G.PlotBottom, Bitmap.Height())) {}

  void Pixel(int32_t X, int32_t Y) {
    if (X >= FLeft && X < FRight && Y >= FTop && Y < FBottom) FBitmap.SetPixelT(X, Y, FColor);
  }

  // Both ends included.
  void HorzSpan(int32_t X1, int32_t X2, int32_t Y) {
    if (Y < FTop || Y >= FBottom) return;
    if (X1 > X2) std::swap(X1, X2);
    X1 = std::max(X1, FLeft);
    X2 = std::min(X2, FRight - 1);
    for (int32_t x = X1; x <= X2; ++x)
      FBitmap.SetPixelT(x, Y, FColor);
  }

  // The rows below the upper end down to the lower end (the upper end is
  // left to the span that meets it there); a single pixel for equal ends.
  void VertSpan(int32_t X, int32_t Y1, int32_t Y2) {
    if (X < FLeft || X >= FRight) return;
    if (Y1 == Y2) {
      Pixel(X, Y1);
      return;
    }
    if (Y1 > Y2) std::swap(Y1, Y2);
    Y1 = std::clamp(Y1, FTop, FBottom - 1);
    Y2 = std::clamp(Y2, FTop, FBottom - 1);
    for (int32_t y = Y1 + 1; y <= Y2; ++y)
      FBitmap.SetPixelT(X, y, FColor);
  }

  // Vertical lines as VertSpan, horizontal ones without their right end,
  // others Bresenham's with both ends; only the steps inside the plot are
  // walked, however far off the ends lie.
  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    if (X1 == X2) {
      VertSpan(X1, Y1, Y2);
      return;
    }
    if (Y1 == Y2) {
      HorzSpan(std::min(X1, X2), std::max(X1, X2) - 1, Y1);
      return;
    }
    const int64_t dx = int64_t{X2} - X1, dy = int64_t{Y2} - Y1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int64_t m1 = xMajor ? X1 : Y1, n1 = xMajor ? Y1 : X1;
    const int64_t ms = xMajor ? sx : sy, ns = xMajor ? sy : sx;
    const int64_t low = xMajor ? FLeft : FTop, high = (xMajor ? FRight : FBottom) - 1;
    // Steps i with m1 + ms * i inside low ... high.
    int64_t i1 = ms > 0 ? low - m1 : m1 - high;
    int64_t i2 = ms > 0 ? high - m1 : m1 - low;
    i1 = std::max<int64_t>(i1, 0);
    i2 = std::min(i2, major);
    for (int64_t i = i1; i <= i2; ++i) {
      const int64_t m = m1 + ms * i;
      const int64_t n = n1 + ns * ((2 * i * minor + major) / (2 * major));
      if (xMajor)
        Pixel(static_cast<int32_t>(m), static_cast<int32_t>(n));
      else
        Pixel(static_cast<int32_t>(n), static_cast<int32_t>(m));
    }
  }

private:
  TBitmap32& FBitmap;
  TColor32 FColor;
  int32_t FLeft, FTop, FRight, FBottom;
};
} // namespace

void DrawTimeFast(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve, bool Power) {
  if (!Curve.Data || G.TimeLower >= Curve.Length || G.SampleCount == 0 || G.PlotWidth <= 0) return;
  TPlotPen pen(Bitmap, G, Curve.Color);
  const double zero = G.ZeroRow();
  const double ppu = G.PixelsPerUnit;
  const float* x = Curve.Data;
  // Power levels grow with |x + 1e-20|: compare on that, convert the ends.
  auto key = [&](TFrame k) { return Power ? std::fabs(x[k] + 1e-20) : static_cast<double>(x[k]); };
  auto row = [&](double Key) {
    return RoundPixel(zero - (Power ? 20 * std::log10(Key) : Key) * ppu);
  };
  const double b = G.PixelsPerSample();
  if (b > 1) {
    int32_t column = G.PlotLeft, level = RoundPixel(zero);
    const TFrame end = std::min(G.TimeUpper, Curve.Length);
    for (TFrame k = G.TimeLower; k < end; ++k) {
      const int32_t c = RoundPixel(G.SampleToX(static_cast<double>(k) + 1));
      const int32_t r = row(key(k));
      pen.HorzSpan(column, c, r);
      pen.VertSpan(column, level, r);
      column = c;
      level = r;
    }
    return;
  }
  const double r = static_cast<double>(G.SampleCount) / G.PlotWidth;
  TFrame j = G.TimeLower;
  for (int32_t c = 1; c < G.PlotWidth; ++c) {
    const double end = c * r + static_cast<double>(G.TimeLower);
    if (end > static_cast<double>(Curve.Length)) break;
    double high = key(j), low = high;
    while (static_cast<double>(j) < end && j + 1 < Curve.Length) {
      ++j;
      const double v = key(j);
      if (v > high) high = v;
      if (v < low) low = v;
    }
    pen.VertSpan(G.PlotLeft + c - 1, row(low), row(high));
  }
}

void DrawFrequencyFast(TBitmap32& Bitmap, const TPlotGeometry& G, double BinWidth,
                       TFrequencyDomainType View, const TSpectrumCurve& Curve,
                       std::vector<double>& Scratch) {
  if (View == TFrequencyDomainType::fdtTimeMag) return;
  if (!Curve.Spectrum || !Curve.Magnitude || Curve.Half == 0 || !(BinWidth > 0) || G.PlotWidth <= 0)
    return;
  const double W = BinWidth;
  const int64_t first = std::max<int64_t>(Round(G.FreqLower / W - 0.5), 1);
  const int64_t last = std::min<int64_t>(Round(G.FreqUpper / W + 0.5), Curve.Half);
  if (first > last) return;
  uint32_t B = static_cast<uint32_t>(first);
  const auto C = static_cast<uint32_t>(last);
  const TPackedSpectrum spectrum{Curve.Spectrum, Curve.Half};
  TPlotPen pen(Bitmap, G, Curve.Color);
  auto column = [&](uint32_t k) { return RoundPixel(G.FrequencyToX(k * W)); };
  auto row = [&](double v) { return RoundPixel(G.ValueToY(v)); };

  const bool steps = View == TFrequencyDomainType::fdtGroupDelay ||
                     (View == TFrequencyDomainType::fdtPhase && Curve.PhaseMode >= 2);
  if (steps) {
    // The phase step from bin to bin, joined by lines; no dense part.
    FastPhaseValues(spectrum, 2, B, C, Scratch);
    for (uint32_t k = B + 1; k < C; ++k)
      pen.Line(column(k - 1), row(Scratch[k - 1 - B]), column(k), row(Scratch[k - B]));
    return;
  }

  // Values of bins B ... C, indexed from B.
  const double* values = nullptr;
  switch (View) {
  case TFrequencyDomainType::fdtMagnitude:
    values = Curve.Magnitude + B;
    break;
  case TFrequencyDomainType::fdtReal:
    values = Curve.Spectrum + B;
    break;
  case TFrequencyDomainType::fdtImaginary:
    Scratch.resize(C - B + 1);
    for (uint32_t k = B; k <= C; ++k)
      Scratch[k - B] = spectrum.Imaginary(k);
    values = Scratch.data();
    break;
  default:
    FastPhaseValues(spectrum, Curve.PhaseMode, B, C + 1, Scratch);
    values = Scratch.data();
    break;
  }
  const uint32_t base = B;
  auto value = [&](uint32_t k) { return values[k - base]; };

  // Sparse part: bin to bin while the bins are wider than the pixels.
  int32_t pc = column(B), pr = row(value(B));
  int32_t lc = pc, lr = pr;
  bool drawn = false, dense = false, level = false;
  for (uint32_t k = B + 1; k <= C; ++k) {
    lc = column(k);
    lr = row(value(k));
    pen.Line(pc, pr, lc, lr);
    drawn = true;
    level = lr == pr;
    if (lc == pc) {
      B = k;
      dense = true;
      break;
    }
    pc = lc;
    pr = lr;
  }
  if (drawn && level) pen.Pixel(lc, lr);
  if (!dense) return;

  // Dense part: one span per pixel column over the bins it covers.
  double high = value(B), low = high;
  const double step = 1.0 / G.PlotWidth;
  double p = G.Mapping.FrequencyToPosition(static_cast<float>(B * W));
  if (!std::isfinite(p)) return;
  for (; p < 1; p += step) {
    const double f = G.Mapping.PositionToFrequency(static_cast<float>(p));
    if (!(B * W < f)) continue;
    while (B < C && (B + 1) * W <= f) {
      ++B;
      high = std::max(high, value(B));
      low = std::min(low, value(B));
    }
    pen.VertSpan(RoundPixel(p * G.PlotWidth + G.PlotLeft), row(high), row(low));
    high = low = value(B);
  }
}
