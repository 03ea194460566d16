#pragma once
// The decay figure of room-acoustic bands, as "plot --view decay" writes it
// and the window's Analysis page draws it: per band, in its colour, the
// Schroeder curve, the smoothed energy under it, the EDT/T20/T30 regression
// lines, the late decay and the noise level; a key to the roles last. Times
// in milliseconds from each band's time zero. Plain functions; any thread.
#include <span>
#include <string>

#include "analysis/RoomFigures.h"
#include "figures/PlotFigure.h"

struct TDecayEntry {
  std::string Legend;
  const TBandFigures* Band = nullptr;
};

// "EDT 0.07 s, T20 0.19 s, T30 0.23 s": the decay times the band supports,
// or "no decay time".
std::string DecayTimesText(const TBandFigures& Band);

TPlotFigure DecayCurvesFigure(std::span<const TDecayEntry> Bands);
