#pragma once
// Where things go on the plot: the rectangle, the value-to-row mapping, the
// sample-to-column mapping of time views and the logarithmic mapping of
// frequency views. A value snapshot of the chart's state; the renderers draw
// through it alone, so they can be driven without a chart. Any thread.
#include <cstdint>

#include "chart/AxisMath.h"

struct TPlotGeometry {
  int32_t PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
  int32_t PlotWidth = 0, PlotHeight = 0;
  double ValueUpper = 1, ValueSpan = 2, ZeroFraction = 0.5, PixelsPerUnit = 0;
  TFrame TimeLower = 0, TimeUpper = 0, SampleCount = 0;
  double FreqLower = 20, FreqUpper = 20000;
  TLogMapping Mapping;

  // A plot at (Left, Top) of Width x Height showing Lower ... Upper; the
  // derived quantities as the axes compute them.
  static TPlotGeometry Make(int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                            double ValueLower, double ValueUpper, TFrame TimeLower,
                            TFrame TimeUpper, double FreqLower = 20, double FreqUpper = 20000) {
    TPlotGeometry g;
    g.PlotLeft = Left;
    g.PlotTop = Top;
    g.PlotWidth = Width;
    g.PlotHeight = Height;
    g.PlotRight = Left + Width;
    g.PlotBottom = Top + Height;
    g.ValueUpper = ValueUpper;
    g.ValueSpan = ValueUpper - ValueLower;
    g.ZeroFraction = g.ValueSpan == 0 ? 0.5 : ValueUpper / g.ValueSpan;
    const double unitsPerPixel = Height == 0 ? 0 : g.ValueSpan / Height;
    g.PixelsPerUnit = unitsPerPixel == 0 ? 0 : 1 / unitsPerPixel;
    g.TimeLower = TimeLower;
    g.TimeUpper = TimeUpper;
    g.SampleCount = TimeSpan(TimeLower, TimeUpper);
    g.FreqLower = FreqLower;
    g.FreqUpper = FreqUpper;
    g.Mapping = TLogMapping::From(FreqLower, FreqUpper);
    return g;
  }

  // Rows per value unit, as ValueToY uses it; 0 for a zero span.
  double RowScale() const { return ValueSpan == 0 ? 0 : PlotHeight / ValueSpan; }
  double ValueToY(double Value) const { return PlotTop + (ValueUpper - Value) * RowScale(); }
  // The row of value 0.
  double ZeroRow() const { return PlotTop + PlotHeight * ZeroFraction; }
  // Pixels per sample of time views; 0 when no sample is in view.
  double PixelsPerSample() const {
    return SampleCount == 0 ? 0 : static_cast<double>(PlotWidth) / static_cast<double>(SampleCount);
  }
  double SampleToX(double Sample) const {
    return PlotLeft + (Sample - static_cast<double>(TimeLower)) * PixelsPerSample();
  }
  double FrequencyToX(double Frequency) const {
    return PlotLeft + Mapping.FrequencyToPosition(static_cast<float>(Frequency)) * PlotWidth;
  }
};
