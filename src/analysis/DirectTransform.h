#pragma once
// The transform of a finite sequence evaluated directly, at any frequency
// and over any band, with no grid of bins in between: for x_i at times
// t_i = First + i (samples, any real First),
//   X(omega) = sum x_i e^(-j omega t_i),
// and its mean over omega_c -+ Delta/2 is exactly
//   sum x_i e^(-j omega_c t_i) sinc(Delta t_i / 2),  sinc(u) = sin(u) / u,
// which for Delta = 0 is X(omega_c) itself. It costs one pass over the
// sequence per call, so the views use it only where the bins cannot serve:
// bands narrower than a few bins and points between bins. Any thread; no
// state.
#include <complex>
#include <span>

struct TDirectSums {
  std::complex<double> Value;    // the (mean) transform
  std::complex<double> Weighted; // the same of t_i x_i
};

// The mean transform of X over CentreRadians -+ WidthRadians / 2 (radians
// per sample, WidthRadians >= 0), and of t_i x_i.
TDirectSums DirectTransformMean(std::span<const double> X, double First, double CentreRadians,
                                double WidthRadians);
