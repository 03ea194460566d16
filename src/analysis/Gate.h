#pragma once
// A time window around the direct sound, for quasi-anechoic responses: it
// passes the samples from Start to Start + Length, rising over FadeIn after
// the start and falling over FadeOut before the end as half Hann windows.
// Times count from the response's first sample, or from its arrival (its
// onset, ImpulseOnset.h), as measurement tools count them: a gate placed
// after the direct sound then stays there whatever the time of flight.
// Below 1 / Length the gated response no longer says what the system does.
// Any thread; no state.
#include <cstdint>
#include <span>

#include "signal/SampleArrays.h"

enum class TGateOrigin : uint8_t {
  goFirstSample, // times from the response's first sample
  goArrival,     // times from its onset; a negative start opens before it
};

struct TGate {
  double StartMs = 0;
  double LengthMs = 0; // the whole window, fades included
  double FadeInMs = 0;
  double FadeOutMs = 0;
  TGateOrigin Origin = TGateOrigin::goFirstSample;
};

// Gate times beyond this (about 2.8 hours) lie past any response analysed.
inline constexpr double kLongestGateMs = 1e7;

// Throws EResponseSettingsError unless the values are finite, Start >= 0
// (from the first sample) or > -kLongestGateMs (from the arrival),
// 0 < Length, Start + Length <= kLongestGateMs, the fades >= 0 and
// FadeIn + FadeOut <= Length.
void CheckGate(const TGate& Gate);

// Gate placed on Response (at Rate Hz): the same window with its times from
// the first sample. Counted from an early arrival it may open before the
// first sample (at a negative start), where the response is silent.
TGate PlacedGate(const TGate& Gate, std::span<const float> Response, double Rate);

// The lowest frequency the gate supports, 1 / Length, in Hz.
double GateLowestFrequency(const TGate& Gate);

// The window's weight at Seconds after the origin: 0 before
// the start and from the end on, sin^2 rising over the fade-in and falling
// over the fade-out, 1 between. A fade of 0 is a hard edge.
double GateWeight(const TGate& Gate, double Seconds);

// Response (at Rate Hz) times the window (times from the first sample, a
// placed gate's start may be negative), from sample 0 up to the last sample
// the window passes: the time origin stays where it was. Throws
// EResponseSettingsError as CheckGate but for a negative start, and
// EResponseInputError when the window starts after the response ends.
TDoubleArray GatedResponse(std::span<const double> Response, double Rate, const TGate& Gate);
