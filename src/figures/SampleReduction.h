#pragma once
// A time channel reduced as it is read, so that a picture of hours of
// samples holds a few thousand: the frames are split evenly into runs, and
// of each run its least and its greatest sample are kept, in the order they
// came (of their magnitudes for the power view, whose floor is the least
// magnitude). A picture a few runs per pixel column wide shows what the
// whole channel would show. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "figures/PlotFigure.h"
#include "signal/Frames.h"

class TSampleReduction {
public:
  // Frames to come, in Runs runs; a channel of at most two per run is kept
  // whole.
  TSampleReduction(TFrame Frames, int32_t Runs, bool Magnitudes);

  // Count samples at X[0], X[Stride], ...
  void Add(const float* X, std::size_t Count, std::size_t Stride);

  // The greatest magnitude so far.
  float Peak() const { return FPeak; }

  // What was added, as a figure's channel (Span set when reduced).
  TPlotSamples Take(int32_t Colour);

private:
  void Close();

  TFrame FFrames, FDone = 0, FRunEnd = 0;
  int32_t FRuns, FRun = 0;
  bool FMagnitudes, FWhole, FOpen = false;
  float FLow = 0, FHigh = 0, FPeak = 0;
  bool FLowFirst = true;
  std::vector<float> FKept;
};
