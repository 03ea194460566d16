#pragma once
// The distortion figure, as "plot --view distortion" writes it and the
// window's Analysis page draws it: each harmonic in dB re H1 and the THD
// against the fundamental frequency, one colour per curve; what the data
// cannot support (DistortionSupport.h) is left out, and a last legend row
// says why. Plain functions; any thread.
#include <span>
#include <string>

#include "analysis/DistortionFigures.h"
#include "figures/PlotFigure.h"

struct TDistortionEntry {
  // Before each curve's name in the legend ("dut.wav: "); empty for one.
  std::string Prefix;
  const TDistortionFigures* Curves = nullptr;
  double Start = 0, Stop = 0; // the fundamental range drawn, Hz
};

// The range the excitation's sweeps cover at Rate: from their start
// frequency (a float fraction of the rate: 20 Hz to six digits) to half the
// rate.
struct TSweptRange {
  double Start = 0, Stop = 0;
};
TSweptRange SweptRange(double Rate);

TPlotFigure DistortionCurvesFigure(std::span<const TDistortionEntry> Entries);
