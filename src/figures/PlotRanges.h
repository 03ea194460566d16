#pragma once
// Value ranges that fit what a plot draws, on round numbers. Plain functions.
#include <optional>
#include <vector>

#include "figures/PlotFigure.h"

struct TValueRange {
  double Lower = 0, Upper = 0;
};

// The least and the greatest finite value of the series' points whose X lies
// in XLower ... XUpper and whose value is above Floor; nothing without one.
std::optional<TValueRange> SeriesExtent(const std::vector<TPlotSeries>& Series, double XLower,
                                        double XUpper, double Floor);

// Levels in dB: 3 dB of room above the highest and below the lowest, on
// 10 dB lines, at most MostSpan dB deep and at least 20 dB.
TValueRange DecibelRange(TValueRange Extent, double MostSpan);

// The value below which Share (0 ... 1) of the finite Values lie; 0 for none.
double Percentile(std::vector<double> Values, double Share);
