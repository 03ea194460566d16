#pragma once
// The modulation transfer of a speech transmission index as curves: m
// against the modulation frequency (logarithmic, 0.5 ... 16 Hz), one curve
// per octave band, named with its MTI in the legend, on a value axis from
// 0 to 1. A band of two modulation frequencies (STIPA's) is a short curve
// between its two points.
#include <string>

#include "analysis/StiIndex.h"
#include "figures/PlotFigure.h"

inline constexpr double kMtfLowestHz = 0.5, kMtfHighestHz = 16;

// Hz[k]: band k's modulation frequencies, as many as Figures.Bands[k].Mtf holds.
TPlotFigure MtfCurvesFigure(const TStiFigures& Figures, const TBandModulations& Hz);

// The fourteen modulation frequencies in each band (the indirect method's).
TBandModulations EveryModulationHz();
