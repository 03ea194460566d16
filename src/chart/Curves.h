#pragma once
// The curve renderers of the views: dsComplete (anti-aliased, sub-pixel,
// with band-limited reconstruction when zoomed in) and dsFast (one-pixel
// aliased lines and one min-max span per pixel column), drawing through a
// plot geometry. Window thread (they draw into a bitmap).
#include <cstdint>
#include <vector>

#include "chart/ChartTypes.h"
#include "chart/PlotGeometry.h"
#include "signal/Color.h"
#include "signal/Frames.h"

class TBitmap32;

// One time channel: its first Length samples are read, nothing beyond.
struct TTimeCurve {
  const float* Data = nullptr;
  TFrame Length = 0;
  TColor32 Color = 0;
};

// One frequency channel: Spectrum holds 2 x Half values, Magnitude Half + 1.
struct TSpectrumCurve {
  const double* Spectrum = nullptr;
  const double* Magnitude = nullptr;
  uint32_t Half = 0;
  uint8_t PhaseMode = 0;
  TColor32 Color = 0;
};

// 20 x log10|x + 1e-20|: the power view's level of a sample.
double PowerOf(double Sample);

// dsComplete time and power views.
void DrawTimeComplete(TBitmap32& Bitmap, const TPlotGeometry& Geometry, const TTimeCurve& Curve,
                      bool Power);
// dsComplete frequency views other than the time magnitude; BinWidth is the
// container's rate over its FFT size.
void DrawFrequencyComplete(TBitmap32& Bitmap, const TPlotGeometry& Geometry, double BinWidth,
                           TFrequencyDomainType View, const TSpectrumCurve& Curve,
                           std::vector<double>& Scratch);
// The power spectrum of the visible time window at every pixel's frequency.
void DrawTimeMagnitude(TBitmap32& Bitmap, const TPlotGeometry& Geometry, const TTimeCurve& Curve,
                       double SampleRate, std::vector<float>& Scratch);

// dsFast time and power views.
void DrawTimeFast(TBitmap32& Bitmap, const TPlotGeometry& Geometry, const TTimeCurve& Curve,
                  bool Power);
// dsFast frequency views (nothing for the time magnitude).
void DrawFrequencyFast(TBitmap32& Bitmap, const TPlotGeometry& Geometry, double BinWidth,
                       TFrequencyDomainType View, const TSpectrumCurve& Curve,
                       std::vector<double>& Scratch);
