#pragma once
// Decay times from a decay curve (ISO 3382-1): least squares on the curve's
// level in dB against time over an evaluation range, extrapolated to 60 dB:
// EDT over 0 ... -10 dB, T20 over -5 ... -25 dB, T30 over -5 ... -35 dB.
#include <optional>

#include "analysis/DecayCurve.h"

// Fewer points than this in a range leave the decay time missing: the
// decay is shorter than its regression range.
inline constexpr int kMinRegressionPoints = 10;

// A regression line on a decay curve: times in seconds from the curve's
// time zero, levels in dB re the curve's start.
struct TRegressionLine {
  double StartS = 0, EndS = 0;
  double StartDb = 0, EndDb = 0;
  double SlopeDbPerS() const { return (EndDb - StartDb) / (EndS - StartS); }
  // The time the line takes to fall 60 dB; not positive for a curve that rises.
  double DecayTimeS() const { return -60 / SlopeDbPerS(); }
};

// The line fitted to every sample of Curve from the first at or below
// UpperDb up to the last before it first falls below LowerDb; nothing when
// the curve does not fall below LowerDb before the crossing, or the range
// holds fewer than kMinRegressionPoints samples.
std::optional<TRegressionLine> FitDecayRange(const TDecayCurve& Curve, double UpperDb,
                                             double LowerDb);
