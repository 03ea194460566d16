#pragma once
// Overlapped exponential sweeps (multiple exponential sweeps, Majdak et al.
// 2007): one take in which each output's sweep starts a fixed gap after the
// previous output's, long before that one has ended. The deconvolution of
// the one recording by the one sweep is then every output's response, each
// at its own start. A log sweep's harmonic responses lie before its linear
// one (harmonic k by L ln k samples), so the gap leaves room for the
// previous output's decay, then for the next output's harmonic window of
// the highest order that counts (HarmonicWindows.h), and the next linear
// response follows:
//   gap = decay + L ln K + the window's part before harmonic K's start.
// Orders above K are taken to be too weak to matter.
//
// Plain functions; any thread.
#include <cstdint>
#include <vector>

#include "signal/Frames.h"
#include "signal/SweepParameters.h"

struct TOverlapPlan {
  // Samples between two outputs' sweep starts.
  TFrame Gap = 0;
  // Samples of each output's response kept.
  TFrame Decay = 0;
  // Each output's sweep start in the take, in the order of the outputs.
  std::vector<TFrame> Starts;
  // The highest harmonic order kept clear of the previous decay.
  int HighestOrder = 2;
  // The sweep's length and rate.
  TFrame SweepLength = 0;
  double SampleRate = 0.0;
};

// The plan for Outputs sweeps, each output's response Decay samples long,
// harmonics up to HighestOrder (2 ... 9) kept apart. Throws
// std::invalid_argument, saying why and what to do, when the gap would be
// as long as the sweep itself: the sweeps would not overlap and nothing
// would be gained.
TOverlapPlan PlanOverlap(const TSweepParameters& Sweep, int32_t Outputs, TFrame Decay,
                         int HighestOrder);
