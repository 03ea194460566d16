#include "figures/SampleReduction.h"

#include <algorithm>
#include <cmath>

TSampleReduction::TSampleReduction(TFrame Frames, int32_t Runs, bool Magnitudes)
    : FFrames(std::max<TFrame>(Frames, 0)), FRuns(std::max(Runs, 1)), FMagnitudes(Magnitudes),
      FWhole(FFrames <= 2 * static_cast<TFrame>(FRuns)) {
  FKept.reserve(static_cast<std::size_t>(FWhole ? FFrames : 2 * static_cast<TFrame>(FRuns)));
}

void TSampleReduction::Close() {
  if (!FOpen) return;
  FKept.push_back(FLowFirst ? FLow : FHigh);
  FKept.push_back(FLowFirst ? FHigh : FLow);
  FOpen = false;
}

void TSampleReduction::Add(const float* X, std::size_t Count, std::size_t Stride) {
  for (std::size_t i = 0; i < Count; ++i, ++FDone) {
    const float raw = X[i * Stride];
    const float x = FMagnitudes ? std::fabs(raw) : raw;
    FPeak = std::max(FPeak, std::fabs(raw));
    if (FWhole) {
      FKept.push_back(x);
      continue;
    }
    if (FDone >= FRunEnd) {
      Close();
      ++FRun;
      // Run k ends before frame k x Frames / Runs, as evenly as whole frames go.
      FRunEnd = static_cast<TFrame>(static_cast<long double>(FRun) * FFrames / FRuns);
      FLow = FHigh = x;
      FLowFirst = true;
      FOpen = true;
      continue;
    }
    // A first strictly lower or higher sample, as a plain scan finds it.
    if (x < FLow) {
      FLow = x;
      FLowFirst = false;
    } else if (x > FHigh) {
      FHigh = x;
      FLowFirst = true;
    }
  }
}

TPlotSamples TSampleReduction::Take(int32_t Colour) {
  Close();
  TPlotSamples channel{Colour, std::move(FKept), FWhole ? 0.0 : static_cast<double>(FDone)};
  FKept.clear();
  return channel;
}
