#pragma once
// Phase arithmetic of the frequency response: wrapping, unwrapping guided by
// the group delay, and the pure delay a response starts with. Phases are in
// radians, group delays in seconds unless a name says otherwise. Any thread;
// no state.
#include <span>

#include "signal/Frames.h"

// Radians in (-pi, pi].
double WrapPhase(double Radians);

// Radians moved by whole turns to within half a turn of Reference.
double NearestTurn(double Radians, double Reference);

// The phase at Hz that the phase at PreviousHz predicts through the group
// delays at both: phi(f2) ~ phi(f1) - 2 pi (f2 - f1) (tau(f1) + tau(f2)) / 2.
double PhaseByGroupDelay(double PreviousPhase, double PreviousHz, double PreviousDelay, double Hz,
                         double Delay);

// Unwraps Phase in place along the frequencies Hz (ascending): each value
// moves by whole turns to the one PhaseByGroupDelay predicts from the value
// before. The prediction lets steps of more than half a turn through where a
// plain unwrap would fold them. Phase[0] stays as it is; the spans are of
// one length.
void UnwrapByGroupDelay(std::span<double> Phase, std::span<const double> Hz,
                        std::span<const double> GroupDelaySeconds);

// The sample of the largest magnitude (the first of equal ones): where the
// direct sound peaks, the delay "auto" removes. 0 for an empty response.
TFrame PeakSample(std::span<const double> Response);
