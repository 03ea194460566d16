// dsComplete: anti-aliased curves with sub-pixel coordinates.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/Bitmap32.h"
#include "chart/ColumnExtremes.h"
#include "chart/Curves.h"
#include "chart/Polyline.h"
#include "chart/Rounding.h"
#include "chart/SpectrumValues.h"

double PowerOf(double Sample) {
  return 20 * std::log10(std::fabs(Sample + 1e-20));
}

namespace {
// A curve with one value per pixel column: segments from column to column.
template <typename ValueAt>
void DrawPerPixel(TBitmap32& Bitmap, const TPlotGeometry& G, TColor32 Color, ValueAt Value) {
  double previous = Value(0);
  for (int32_t u = 0; u + 1 < G.PlotWidth; ++u) {
    const double next = Value(u + 1);
    Bitmap.LineXS(ToFixed(G.PlotLeft + u), ToFixed(G.ValueToY(previous)),
                  ToFixed(G.PlotLeft + u + 1), ToFixed(G.ValueToY(next)), Color);
    previous = next;
  }
}

// Band-limited reconstruction between the samples, one value per pixel
// column, then a square on every sample.
void DrawReconstruction(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve,
                        TFrame End) {
  const double b = G.PixelsPerSample();
  const TFrame m = std::max<TFrame>(Round(b), 10);
  const TFrame first = std::max<TFrame>(G.TimeLower - m, 0);
  const TFrame last = std::min(G.TimeUpper + m, Curve.Length);
  const auto g = static_cast<float>(std::numbers::pi / b);
  auto value = [&](int32_t u) {
    double sum = 0;
    for (TFrame k = first; k < last; ++k) {
      const double t = u - b * static_cast<double>(k - G.TimeLower);
      const double x = Curve.Data[k];
      sum += t == 0 ? x : x * std::sin(g * t) / (g * t);
    }
    return sum;
  };
  DrawPerPixel(Bitmap, G, Curve.Color, value);
  const int32_t w = static_cast<int32_t>(Round(std::log10(b) - 0.4)) + 1;
  for (TFrame k = G.TimeLower; k < End; ++k) {
    const int32_t cx = RoundPixel(G.SampleToX(static_cast<double>(k)));
    const int32_t cy = RoundPixel(G.ValueToY(Curve.Data[k]));
    Bitmap.FillRectTS(cx - w, cy - w, cx + w, cy + w, Curve.Color);
  }
}

// Calls Column(k, Count) for each run of the samples from G.TimeLower to End
// whose x rounds to one pixel column, in order: they lie side by side.
template <typename ColumnRun>
void AddTimeColumns(const TPlotGeometry& G, TFrame End, ColumnRun Column) {
  const double b = G.PixelsPerSample();
  const auto column = [&](TFrame k) {
    return std::nearbyint(G.PlotLeft + static_cast<double>(k - G.TimeLower) * b);
  };
  for (TFrame k = G.TimeLower; k < End;) {
    const double c = column(k);
    // The first sample beyond the column, from the slope, then corrected.
    const double estimate = std::ceil((c + 0.5 - G.PlotLeft) / b) + G.TimeLower;
    TFrame next = estimate >= static_cast<double>(End)
                      ? End
                      : std::max(k + 1, static_cast<TFrame>(std::max(estimate, 0.0)));
    while (next > k + 1 && column(next - 1) != c)
      --next;
    while (next < End && column(next) == c)
      ++next;
    Column(k, next - k);
    k = next;
  }
}
} // namespace

void DrawTimeComplete(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve,
                      bool Power) {
  if (!Curve.Data || G.TimeLower >= Curve.Length || G.SampleCount == 0) return;
  const TFrame end = std::min(G.TimeUpper, Curve.Length);
  const double b = G.PixelsPerSample();
  if (!Power && b > 2) {
    DrawReconstruction(Bitmap, G, Curve, end);
    return;
  }
  const float* data = Curve.Data;
  const auto x = [&](TFrame k) { return G.PlotLeft + static_cast<double>(k - G.TimeLower) * b; };
  if (Power) {
    // The level grows with |x + 1e-20|: reduce on that, convert what is drawn.
    TPolyline line(Bitmap, Curve.Color,
                   [&G](double Key) { return G.ValueToY(20 * std::log10(Key)); });
    AddTimeColumns(G, end, [&](TFrame k, TFrame Count) {
      const TColumnExtremes e = FindPowerExtremes(data + k, static_cast<std::size_t>(Count));
      const auto vertex = [&](std::size_t i) {
        const TFrame at = k + static_cast<TFrame>(i);
        return decltype(line)::TVertex{x(at), std::fabs(static_cast<double>(data[at]) + 1e-20),
                                       static_cast<uint64_t>(at)};
      };
      line.AddColumn(vertex(0), vertex(e.Lowest), vertex(e.Highest),
                     vertex(static_cast<std::size_t>(Count) - 1));
    });
  } else {
    // Rows fall as values rise: key by the negated value, so that the
    // highest sample has the least key.
    TPolyline line(Bitmap, Curve.Color, [&G](double Key) { return G.ValueToY(-Key); });
    AddTimeColumns(G, end, [&](TFrame k, TFrame Count) {
      const TColumnExtremes e = FindColumnExtremes(data + k, static_cast<std::size_t>(Count));
      const auto vertex = [&](std::size_t i) {
        const TFrame at = k + static_cast<TFrame>(i);
        return decltype(line)::TVertex{x(at), -static_cast<double>(data[at]),
                                       static_cast<uint64_t>(at)};
      };
      line.AddColumn(vertex(0), vertex(e.Highest), vertex(e.Lowest),
                     vertex(static_cast<std::size_t>(Count) - 1));
    });
  }
}

void DrawFrequencyComplete(TBitmap32& Bitmap, const TPlotGeometry& G, double BinWidth,
                           TFrequencyDomainType View, const TSpectrumCurve& Curve,
                           std::vector<double>& Scratch) {
  if (!Curve.Spectrum || !Curve.Magnitude || Curve.Half == 0 || !(BinWidth > 0)) return;
  const int64_t s = std::max<int64_t>(Round(G.FreqLower / BinWidth + 0.5), 1);
  const int64_t e = std::min<int64_t>(Round(G.FreqUpper / BinWidth + 0.5), int64_t{Curve.Half} + 1);
  if (s >= e) return;
  const auto first = static_cast<uint32_t>(s), last = static_cast<uint32_t>(e);
  const TPackedSpectrum spectrum{Curve.Spectrum, Curve.Half};
  const double* values = nullptr;
  switch (View) {
  case TFrequencyDomainType::fdtMagnitude:
    values = Curve.Magnitude + first;
    break;
  case TFrequencyDomainType::fdtReal:
    values = Curve.Spectrum + first;
    break;
  case TFrequencyDomainType::fdtImaginary:
    Scratch.resize(last - first);
    for (uint32_t k = first; k < last; ++k)
      Scratch[k - first] = spectrum.Imaginary(k);
    values = Scratch.data();
    break;
  case TFrequencyDomainType::fdtPhase:
    CompletePhaseValues(spectrum, Curve.PhaseMode, first, last, Scratch);
    values = Scratch.data();
    break;
  case TFrequencyDomainType::fdtGroupDelay:
    CompleteGroupDelayValues(spectrum, first, last, Scratch);
    values = Scratch.data();
    break;
  case TFrequencyDomainType::fdtTimeMag:
    return;
  }
  TPolyline line(Bitmap, Curve.Color, [&G](double Key) { return G.ValueToY(-Key); });
  const auto x = [&](uint32_t k) { return G.FrequencyToX(k * BinWidth); };
  const auto column = [&](uint32_t k) { return std::nearbyint(x(k)); };
  // Columns are searched for where x grows with the bin; anything else
  // goes point by point.
  if (!(column(first) <= column(last - 1))) {
    for (uint32_t k = first; k < last; ++k)
      line.Add(x(k), -values[k - first]);
    return;
  }
  const auto vertex = [&](uint32_t k) {
    return decltype(line)::TVertex{x(k), -values[k - first], k};
  };
  for (uint32_t k = first; k < last;) {
    // The bins of one column lie side by side: gallop, then halve, to the
    // first bin beyond it.
    const double c = column(k);
    uint32_t inside = k, step = 1;
    while (step < last - inside && column(inside + step) == c) {
      inside += step;
      step *= 2;
    }
    uint32_t beyond = std::min(inside + step, last);
    while (beyond - inside > 1) {
      const uint32_t middle = inside + (beyond - inside) / 2;
      (column(middle) == c ? inside : beyond) = middle;
    }
    // Rows fall as values rise: the least key is the greatest value.
    const TColumnExtremes e = FindColumnExtremes(values + (k - first), beyond - k);
    line.AddColumn(vertex(k), vertex(k + static_cast<uint32_t>(e.Highest)),
                   vertex(k + static_cast<uint32_t>(e.Lowest)), vertex(beyond - 1));
    k = beyond;
  }
}

void DrawTimeMagnitude(TBitmap32& Bitmap, const TPlotGeometry& G, const TTimeCurve& Curve,
                       double SampleRate, std::vector<float>& Scratch) {
  if (!Curve.Data || G.PlotWidth <= 0) return;
  const TFrame a = G.TimeLower;
  const TFrame z = std::min(Curve.Length, G.TimeUpper);
  if (!(a + 1 < z)) return;
  const TFrame n = z - a;
  const float* x = Curve.Data + a;
  Scratch.resize(static_cast<std::size_t>(n));
  for (TFrame j = 0; j < n; ++j) {
    double sum = 0;
    for (TFrame i = 0; i + j < n; ++i)
      sum += static_cast<double>(x[i]) * x[i + j];
    Scratch[j] = static_cast<float>(sum);
  }
  auto level = [&](int32_t u) {
    const double f =
        G.Mapping.PositionToFrequency(static_cast<float>(static_cast<double>(u) / G.PlotWidth));
    const double omega = 2 * std::numbers::pi * f / SampleRate;
    const double cw = std::cos(omega), sw = std::sin(omega);
    double c = cw, s = sw, sum = 0;
    for (TFrame j = 1; j < n; ++j) {
      sum += Scratch[j] * c;
      const double next = c * cw - s * sw;
      s = s * cw + c * sw;
      c = next;
    }
    return 10 * std::log10(std::fabs(Scratch[0] + 1e-20 + 2 * sum));
  };
  DrawPerPixel(Bitmap, G, Curve.Color, level);
}
