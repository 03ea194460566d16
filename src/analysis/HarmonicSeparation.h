#pragma once
// The linear and harmonic responses of one exponential sweep, cut from the
// full circular deconvolution (recording spectrum over excitation spectrum,
// inverse transform, all N samples): the result's time 0 is index 0, the
// linear response arrives at some delay a after it (the device's latency
// that nothing took out, the time of flight), and harmonic k's response
// lies L ln k before that arrival, wrapped to N + a - L ln k when it falls
// before 0 (HarmonicWindows.h). The windows are laid around those starts,
// found from the arrival, never from time 0, so that a delay does not move
// a harmonic into its neighbour's window. Each harmonic is cut in its
// window with raised-cosine fades over the outer quarter of each side, and
// moved by its exact, fractional advance L ln k, so that it keeps the
// linear response's time base: its response starts at a as the linear one
// does. With a synchronized sweep the harmonic responses then carry their
// phase too; a plain log sweep's harmonic k is off by the constant phase
// -2 pi (k - 1) f1 L (TSweepParameters::Periods), which leaves its
// magnitude alone.
//
// Plain functions; allocate what they return; any thread.
#include <span>
#include <vector>

#include "signal/Frames.h"
#include "signal/SweepParameters.h"

// A response as cut: Samples[Lead] is time 0, the linear response's start;
// the Lead samples before it are the window's part before the start.
struct TCutResponse {
  std::vector<float> Samples;
  TFrame Lead = 0;
};

struct THarmonicResponses {
  double SampleRate = 0.0;
  // H1: from halfway back to H2 before its arrival to the end of the
  // LinearLength samples the caller keeps of it, faded like the harmonics.
  TCutResponse Linear;
  // H2 ... HK, in order.
  std::vector<TCutResponse> Harmonics;

  int HighestOrder() const { return static_cast<int>(Harmonics.size()) + 1; }
  // Order 1 is Linear.
  const TCutResponse& Response(int Order) const {
    return Order == 1 ? Linear : Harmonics[static_cast<std::size_t>(Order - 2)];
  }
};

// Where the linear response arrives in Circular: the onset (ImpulseOnset.h)
// of its first LinearLength samples.
TFrame LinearArrival(std::span<const float> Circular, TFrame LinearLength);

// Cuts H1 and H2 ... HighestOrder from Circular, the deconvolution of Sweep,
// keeping LinearLength samples of the linear response, each window placed
// from LinearArrival. Throws std::invalid_argument with HarmonicsRefusal's
// text when a harmonic cannot be cut, and with ArrivalRefusal's when the
// linear response arrives too late for the windows.
THarmonicResponses SeparateHarmonics(std::span<const float> Circular, const TSweepParameters& Sweep,
                                     int HighestOrder, TFrame LinearLength);

// The linear response as the result file holds it (its first LinearLength
// samples, nothing before its start), faded at its end as SeparateHarmonics
// fades H1, so that figures read from the files match those of the cut.
TCutResponse SavedLinearResponse(std::vector<float> Samples);

// A harmonic response as its file holds it: time 0 at index 0, where the
// result file has its time 0 (so a delayed device's harmonics show its
// delay, as its linear response does), and the times before 0 wrapped to
// the end, as the circular deconvolution leaves them. The file
// is twice as long as the longer of its parts before and after time 0
// (the window and, for a delayed device, the delay): index j holds time j
// in its first half, time j - length in its second (zeros between). The
// part before the start is no detail: a harmonic's phase is in general not
// that of a causal response (a memoryless u^2 gives -90 degrees, a Hilbert
// kernel reaching both ways), and its spectrum needs both sides.
std::vector<float> WrappedSamples(const TCutResponse& Response);
// The response that WrappedSamples laid out, back with its Lead.
TCutResponse UnwrappedResponse(const std::vector<float>& Samples);
