#pragma once
// The noise level of an impulse response and the point where its decay
// meets it, by the iterative method of Lundeby, Vigran, Bietz and Vorländer
// (1995), on the squared response of one band from its start:
//  1. smooth the squared response in intervals (InitialIntervalS);
//  2. take the noise as the mean of the last 10 % of the response;
//  3. fit a line (dB against time) from the smoothed peak down to the first
//     interval within kFirstFitMarginDb of the noise; where it meets the
//     noise is the first crossing;
//  4. smooth again in intervals of a fifth of the time the fitted line takes
//     to fall 10 dB;
//  5. take the noise from kNoiseMarginDb of decay past the crossing to the
//     end, but never less than the last 10 % of the response;
//  6. fit the late decay over the 20 dB (or, with less decay to use, 10 dB)
//     ending kLateFitFloorDb above the noise (where both the smoothed decay
//     and the first fit's line have come down to it); its meeting with the
//     noise is the new crossing;
//  7. repeat 4-6 until the crossing moves by less than kSettledIntervals
//     intervals (a narrow band's envelope, fluctuating over each interval,
//     moves it back and forth by one or two), or
//     no late range is left to fit (the last fit then stands); a crossing
//     still moving after kMaxLundebyIterations passes has not converged, and
//     its figures are not to be trusted.
// The fits take the noise off the intervals first, as Chu's subtraction does
// before integrating: otherwise the noise bends the line near its end and
// the late decay comes out several per cent slow, the crossing late.
// A response whose smoothed peak is not kFirstFitMarginDb above its noise,
// or whose first fit does not fall, does not decay: it is noise only. One
// that falls to within that margin of the noise by the interval after its
// peak decays too fast to fit: its line falls from the peak interval to the
// noise in one interval, and nothing is iterated.
// Pure computation on its arguments; any thread.
#include <span>
#include <vector>

#include "signal/Frames.h"

inline constexpr double kFirstFitMarginDb = 10;
inline constexpr double kIntervalsPer10Db = 5;
inline constexpr double kNoiseMarginDb = 10;
inline constexpr double kLateFitFloorDb = 10;
inline constexpr double kLateFitRangeDb = 20;
inline constexpr double kNoiseTailShare = 0.1;
inline constexpr int kMaxLundebyIterations = 8;
inline constexpr double kSettledIntervals = 3;

// A decay line of the squared response: 10 lg(h^2) against seconds from the
// start of the response handed to FindNoiseAndCrossing.
struct TDecayLine {
  double InterceptDb = 0;
  double SlopeDbPerS = 0;
  double LevelDb(double Seconds) const { return InterceptDb + SlopeDbPerS * Seconds; }
};

struct TLundebyNoise {
  bool Decays = false;          // false: noise only, the other fields are the first estimates
  double NoiseEnergy = 0;       // mean squared sample of the noise (0: digital silence)
  TFrame Crossing = 0;          // samples from the start to where the late decay meets the noise
  TDecayLine LateDecay;         // the last fit
  TFrame Interval = 0;          // samples per interval of the last smoothing
  std::vector<double> Smoothed; // mean squared sample of each whole interval of the last smoothing
  int Iterations = 0;           // passes of steps 4-6 done
  bool Converged = false;       // the crossing settled before the iterations ran out (and
                                // for a decay too fast to fit, where nothing is iterated)
};

// Energy: the squared samples of the response from its start (the onset) to
// its end. Intervals no shorter than MinIntervalS are used after the first.
TLundebyNoise FindNoiseAndCrossing(std::span<const double> Energy, double Rate,
                                   double InitialIntervalS, double MinIntervalS);
