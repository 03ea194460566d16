#pragma once
// A time window around the direct sound, for quasi-anechoic responses: it
// passes the samples from Start to Start + Length (times from the
// response's first sample), rising over FadeIn after the start and falling
// over FadeOut before the end as half Hann windows. Below 1 / Length the
// gated response no longer says what the system does. Any thread; no state.
#include <span>

#include "signal/SampleArrays.h"

struct TGate {
  double StartMs = 0;
  double LengthMs = 0; // the whole window, fades included
  double FadeInMs = 0;
  double FadeOutMs = 0;
};

// Throws EResponseSettingsError unless the values are finite, Start >= 0,
// Length > 0, the fades >= 0 and FadeIn + FadeOut <= Length.
void CheckGate(const TGate& Gate);

// The lowest frequency the gate supports, 1 / Length, in Hz.
double GateLowestFrequency(const TGate& Gate);

// The window's weight at Seconds after the response's first sample: 0 before
// the start and from the end on, sin^2 rising over the fade-in and falling
// over the fade-out, 1 between. A fade of 0 is a hard edge.
double GateWeight(const TGate& Gate, double Seconds);

// Response (at Rate Hz) times the window, from sample 0 up to the last
// sample the window passes: the time origin stays where it was. Throws
// EResponseInputError when the window starts after the response ends.
TDoubleArray GatedResponse(std::span<const double> Response, double Rate, const TGate& Gate);
