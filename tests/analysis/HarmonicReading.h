#pragma once
// How the distortion tests read a cut response: the test's own DFT in
// double precision at any frequency, on a grid of fundamentals.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "analysis/HarmonicSeparation.h"

// Spectrum of R at F (Hz), time 0 at R.Lead: a naive DFT in double.
inline std::complex<double> NaiveDft(const TCutResponse& R, double F, double Rate) {
  std::complex<double> sum = 0.0;
  for (std::size_t j = 0; j < R.Samples.size(); ++j) {
    const double t = static_cast<double>(j) - static_cast<double>(R.Lead);
    sum +=
        static_cast<double>(R.Samples[j]) * std::polar(1.0, -2.0 * std::numbers::pi * F * t / Rate);
  }
  return sum;
}

// Fundamental frequencies from 100 Hz to Highest, twelve per octave.
inline std::vector<double> Grid(double Highest) {
  std::vector<double> grid;
  for (double f = 100.0; f <= Highest * 1.0000001; f *= std::pow(2.0, 1.0 / 12.0))
    grid.push_back(f);
  return grid;
}
