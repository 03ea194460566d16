#pragma once
// The window routines of the FFT objects: each multiplies the first N samples
// of a block in place by w[k], computing w on the fly (no stored table, one
// sine/cosine evaluation per call).
#include <array>
#include <cstdint>
#include <optional>

#include "fft/WindowMode.h"

using TWindowRoutine = void (*)(float* Block, int32_t N);

struct TWindow {
  TWindowRoutine Routine;
  double Factor; // the window's WindowFactor
};

// Indexed by TWindowMode; empty for the modes without coefficients.
using TWindowTable = std::array<std::optional<TWindow>, kWindowModeCount>;

// The windows of TFFTRealSingle: cosine sums at angles 2*pi*(k + 1)/N, so the
// last sample takes the value at angle 0.
const TWindowTable& SingleWindows();

// The windows of TFFTRealSD: as SingleWindows, except the flat top at angles
// 2*pi*k/(N - 1) and Welch as 1 - k^2/N^2.
const TWindowTable& SDWindows();
