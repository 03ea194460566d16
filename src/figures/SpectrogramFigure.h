#pragma once
// The spectrogram as a colour map: log frequency across, time from the
// onset up (receding as in the waterfall), kSpectrogramDepth dB from the
// highest level to the darkest colour. Plain functions; any thread.
#include <string>

#include "analysis/Spectrogram.h"
#include "figures/PlotFigure.h"

inline constexpr double kSpectrogramDepth = 80; // dB

// Legend names what is drawn (the file, say); the window follows it.
TPlotFigure SpectrogramFigure(const TSpectrogram& Spectrogram, const std::string& Legend);
