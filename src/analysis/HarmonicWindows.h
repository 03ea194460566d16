#pragma once
// Where each harmonic response lies in the circular deconvolution of an
// exponential sweep, and how much of it can be cut (Farina 2000). Harmonic k
// starts L ln k samples before the linear response; its window reaches
// halfway to its neighbours' starts: back to harmonic k + 1, forward to
// harmonic k - 1 (for k = 2, the linear response). In samples,
//   Before(k) = L ln((k + 1) / k) / 2,   After(k) = L ln(k / (k - 1)) / 2,
// so the window of k spans L ln((k + 1) / (k - 1)) / 2 and narrows with k.
// Plain functions of the sweep; no state, any thread.
#include <string>

#include "signal/Frames.h"
#include "signal/SweepParameters.h"

inline constexpr int kHighestHarmonicOrder = 9;
// A window shorter than this holds too little of a response to read its
// spectrum below a few hundred hertz: the harmonic is refused.
inline constexpr double kShortestHarmonicWindow = 0.005; // seconds

struct THarmonicWindow {
  int Order = 0;
  // Where the response starts, in samples relative to the linear response's
  // start: -L ln(Order), a fraction of a sample in general.
  double Start = 0.0;
  // Whole samples cut before and after Start.
  TFrame Before = 0;
  TFrame After = 0;
  TFrame Span() const { return Before + After; }
};

// Order 1 is the linear response: Start 0, Before halfway back to harmonic 2,
// After 0 (the caller decides how much of its tail to keep).
THarmonicWindow HarmonicWindow(const TSweepParameters& Sweep, int Order);

// Empty when harmonic Order (2 ... kHighestHarmonicOrder) can be cut from a
// circular deconvolution of CircularLength samples whose linear response
// keeps its first LinearLength samples. Otherwise what stands in the way,
// and the sweep length that would allow it: a window shorter than
// kShortestHarmonicWindow needs a longer sweep; a window that would reach
// back into the linear response's tail (it wraps around the end of the
// circular result) needs a shorter sweep or a longer deconvolution.
std::string HarmonicRefusal(const TSweepParameters& Sweep, int Order, TFrame CircularLength,
                            TFrame LinearLength);

// The latest arrival of the linear response (samples after the result's
// start) for which H2's window, laid before the arrival, still ends before
// the result's first sample: the window of H1, halfway back to H2. A later
// arrival would put H2 and its neighbours inside the result, where a
// reader of the files takes them for the linear response.
TFrame LatestArrival(const TSweepParameters& Sweep);

// Empty when the linear response arriving Arrival samples after the
// result's start leaves the harmonic windows outside the result; otherwise
// why not, and what would help.
std::string ArrivalRefusal(const TSweepParameters& Sweep, TFrame Arrival);

// The refusal of the first of harmonics 2 ... HighestOrder that cannot be cut
// (empty when all can), with the highest order that could be had instead.
// HighestOrder outside 2 ... kHighestHarmonicOrder is refused as well.
std::string HarmonicsRefusal(const TSweepParameters& Sweep, int HighestOrder, TFrame CircularLength,
                             TFrame LinearLength);
