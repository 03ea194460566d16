#include "chart/PointCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "chart/Bitmap32.h"
#include "chart/Polyline.h"

namespace {
struct TClipRect {
  double Left, Top, Right, Bottom;
};

// Where a curve's points may lie: the centres of the plot rectangle's
// pixels (its right and bottom edges excluded, as everywhere in the charts),
// half a pixel in. The anti-aliased line starts and ends in whole columns
// (rows, for a steep line), which moves an end across the line by up to
// half a pixel; inset so, its ink still stays inside.
TClipRect PlotRect(const TPlotGeometry& G) {
  return {G.PlotLeft + 0.5, G.PlotTop + 0.5, G.PlotRight - 1.5, G.PlotBottom - 1.5};
}

bool Inside(const TClipRect& R, double X, double Y) {
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

// Liang and Barsky: the part T0 ... T1 (of 0 ... 1) of the segment from
// (X1, Y1) to (X2, Y2) inside R; false when it misses R.
bool ClipSegment(const TClipRect& R, double X1, double Y1, double X2, double Y2, double& T0,
                 double& T1) {
  T0 = 0;
  T1 = 1;
  // The segment stays on the inner side of an edge while P t <= Q.
  const auto edge = [&](double P, double Q) {
    if (P == 0) return Q >= 0;
    const double t = Q / P;
    if (P < 0) {
      if (t > T1) return false;
      if (t > T0) T0 = t;
    } else {
      if (t < T0) return false;
      if (t < T1) T1 = t;
    }
    return true;
  };
  const double dx = X2 - X1, dy = Y2 - Y1;
  return edge(-dx, X1 - R.Left) && edge(dx, R.Right - X1) && edge(-dy, Y1 - R.Top) &&
         edge(dy, R.Bottom - Y1);
}

// Hands the visible runs of a sequence of pixel points to Sink: Begin at a
// run's first point, To each next one, End when the run leaves the
// rectangle or meets a point that is not finite.
template <typename TSink>
class TClippedRuns {
public:
  TClippedRuns(const TClipRect& Rect, TSink& Sink) : FRect(Rect), FSink(Sink) {}
  ~TClippedRuns() { Break(); }

  void Add(double X, double Y) {
    if (!std::isfinite(X) || !std::isfinite(Y)) {
      Break();
      FHavePrevious = false;
      return;
    }
    if (!FHavePrevious) {
      FHavePrevious = true;
      FX = X;
      FY = Y;
      if (Inside(FRect, X, Y)) Begin(X, Y);
      return;
    }
    double t0 = 0, t1 = 1;
    if (ClipSegment(FRect, FX, FY, X, Y, t0, t1)) {
      const double dx = X - FX, dy = Y - FY;
      if (!FOpen || t0 > 0) {
        Break();
        Begin(FX + t0 * dx, FY + t0 * dy);
      }
      FSink.To(FX + t1 * dx, FY + t1 * dy);
      if (t1 < 1) Break();
    } else {
      Break();
    }
    FX = X;
    FY = Y;
  }

private:
  void Begin(double X, double Y) {
    FSink.Begin(X, Y);
    FOpen = true;
  }
  void Break() {
    if (FOpen) FSink.End();
    FOpen = false;
  }

  TClipRect FRect;
  TSink& FSink;
  bool FHavePrevious = false, FOpen = false;
  double FX = 0, FY = 0;
};

// A solid run through the dsComplete polyline: the key of a point is its row.
class TSolidSink {
public:
  TSolidSink(TBitmap32& Bitmap, TColor32 Color) : FBitmap(Bitmap), FColor(Color) {}
  void Begin(double X, double Y) {
    FLine.emplace(FBitmap, FColor, TRow{});
    FLine->Add(X, Y);
  }
  void To(double X, double Y) { FLine->Add(X, Y); }
  void End() { FLine.reset(); }

private:
  struct TRow {
    double operator()(double Key) const { return Key; }
  };
  TBitmap32& FBitmap;
  TColor32 FColor;
  std::optional<TPolyline<TRow>> FLine;
};

// Dashes along a run, the pattern carried on from segment to segment.
class TDashSink {
public:
  TDashSink(TBitmap32& Bitmap, TColor32 Color, TLineStyle Style)
      : FBitmap(Bitmap), FColor(Color), FOn(Style == TLineStyle::lsDotted ? 2 : 8),
        FOff(Style == TLineStyle::lsDotted ? 3 : 5) {}
  void Begin(double X, double Y) {
    FX = X;
    FY = Y;
    FPhase = 0;
  }
  void To(double X, double Y) {
    const double length = std::hypot(X - FX, Y - FY);
    const double period = FOn + FOff;
    for (double at = 0; at < length;) {
      const double inPeriod = std::fmod(FPhase + at, period);
      const bool on = inPeriod < FOn;
      const double step = std::min((on ? FOn : period) - inPeriod, length - at);
      if (on) {
        const double a = at / length, b = (at + step) / length;
        FBitmap.LineXS(ToFixed(FX + a * (X - FX)), ToFixed(FY + a * (Y - FY)),
                       ToFixed(FX + b * (X - FX)), ToFixed(FY + b * (Y - FY)), FColor);
      }
      at += step;
    }
    FPhase = std::fmod(FPhase + length, period);
    FX = X;
    FY = Y;
  }
  void End() {}

private:
  TBitmap32& FBitmap;
  TColor32 FColor;
  double FOn, FOff;
  double FX = 0, FY = 0, FPhase = 0;
};

template <typename TSink>
void DrawRuns(const TClipRect& Rect, TSink& Sink, const TPlotGeometry& G, TPointAxis Axis,
              const TPointCurve& Curve) {
  TClippedRuns<TSink> runs(Rect, Sink);
  const std::size_t n = std::min(Curve.X.size(), Curve.Values.size());
  for (std::size_t i = 0; i < n; ++i)
    runs.Add(PointColumn(G, Axis, Curve.X[i]), G.ValueToY(Curve.Values[i]));
}
} // namespace

double PointColumn(const TPlotGeometry& G, TPointAxis Axis, double X) {
  if (Axis == TPointAxis::paTime) return G.SampleToX(X);
  if (!(X > 0)) return std::numeric_limits<double>::quiet_NaN();
  return G.FrequencyToX(X);
}

void DrawPointCurve(TBitmap32& Bitmap, const TPlotGeometry& G, TPointAxis Axis,
                    const TPointCurve& Curve) {
  if (G.PlotWidth <= 1 || G.PlotHeight <= 1) return;
  const TClipRect rect = PlotRect(G);
  if (Curve.Style == TLineStyle::lsSolid) {
    TSolidSink sink(Bitmap, Curve.Color);
    DrawRuns(rect, sink, G, Axis, Curve);
  } else {
    TDashSink sink(Bitmap, Curve.Color, Curve.Style);
    DrawRuns(rect, sink, G, Axis, Curve);
  }
}

void DrawStyledLine(TBitmap32& Bitmap, double X1, double Y1, double X2, double Y2, TColor32 Color,
                    TLineStyle Style) {
  if (Style == TLineStyle::lsSolid) {
    Bitmap.LineXS(ToFixed(X1), ToFixed(Y1), ToFixed(X2), ToFixed(Y2), Color);
    return;
  }
  TDashSink sink(Bitmap, Color, Style);
  sink.Begin(X1, Y1);
  sink.To(X2, Y2);
}
