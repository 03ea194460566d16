#pragma once
// What the analysis needs to know of an exponential sweep: its range, its
// rate constant and its length. The values are those of GenerateLogSweep as
// the excitation builds it (20 Hz, as a 32-bit fraction of the rate, to half
// the rate), so that harmonic positions predicted from them match the
// generated signal to a small fraction of a sample.
#include <cmath>

#include "signal/Frames.h"

// Where every sweep of the excitation starts.
inline constexpr double kSweepStartHz = 20.0;

// The start frequency handed to the generators: 20 Hz as a fraction of
// SampleRate, rounded to float as the generators take it.
float SweepStartFraction(double SampleRate);

struct TSweepParameters {
  double SampleRate = 0.0;
  double StartFrequency = 0.0; // f1, Hz
  double StopFrequency = 0.0;  // f2, Hz
  // L = T / ln(f2/f1), in samples: the instantaneous frequency grows by e
  // every L samples.
  double RateConstant = 0.0;
  TFrame Length = 0;
  // Built at a length for which the harmonic responses keep their phase.
  bool Synchronized = false;

  // Samples by which harmonic Order's response precedes the linear one:
  // L ln(Order).
  double HarmonicAdvance(int Order) const { return RateConstant * std::log(Order); }
  // f1 L in the generator's discrete form f1 / (k - 1), k = e^(1/L) being the
  // growth per sample: a whole number for a synchronized sweep.
  double Periods() const;
};

// The log sweep of Length samples that GenerateLogSweep makes from 20 Hz to
// half of SampleRate.
TSweepParameters LogSweepParameters(TFrame Length, double SampleRate);

// A sweep's range as the generators take it: fractions of the rate, as
// 32-bit floats. The default is 20 Hz to half the rate.
struct TSweepFractions {
  float Start = 0;
  float Stop = 0.5f;
};
TSweepFractions SweepFractions(double SampleRate, double FromHz, double ToHz);
// The range a sweep's parameters were made from.
TSweepFractions SweepFractionsOf(const TSweepParameters& Sweep);
// The log sweep of Length samples over Range.
TSweepParameters LogSweepParameters(TFrame Length, double SampleRate, TSweepFractions Range);
