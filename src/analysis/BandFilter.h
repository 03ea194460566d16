#pragma once
// The band filters of the room-acoustic analysis: Butterworth band-passes,
// made digital by the bilinear transform with both band edges prewarped
// (so the gain is exactly -3 dB at each edge and adjacent bands add up to
// the broadband energy), run as second-order sections in double precision.
// The order is the lowest from 3 up whose response meets the class 1 mask
// of IEC 61260-1 at this rate: 3 for most octaves, 4 for most third octaves,
// more for bands so close to Nyquist that the prewarping flattens their lower
// skirt. A band for which no order up to kMaxBandFilterOrder meets the mask
// has no filter.
//
// The response is filtered time-reversed (from its end towards its start):
// the filter then rings before each sound instead of after it, so from the
// onset on a band's energy decays as the room's does, not as the slower of
// room and filter, which a forward (causal) run gives. What moves is the
// start: the band's sound comes ImpulseEnergy().DelayS early on average, spread
// over ImpulseEnergy().SpanS before it, and the analysis puts its time zero and its early
// energy back accordingly (for a diffuse decay the band's centre time then
// comes out right on average: the filter's delay is its energy's centroid). A forwards-backwards
// run would square the magnitude, miss the mask's -5.3 dB at the band edges with these filters, and
// still lengthen the decay by its forward pass.
//
// A filter object is immutable after construction; any thread may use it.
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/OctaveBands.h"

inline constexpr int32_t kMaxBandFilterOrder = 12;

// y[n] = B0 x[n] + B1 x[n-1] + B2 x[n-2] - A1 y[n-1] - A2 y[n-2]
struct TBiquad {
  double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
};

// How the filter's impulse response spreads its energy in time (run
// reversed: before the sound).
struct TFilterEnergy {
  double DelayS = 0; // centroid of the squared impulse response
  double SpanS = 0;  // from the impulse until 99 % of the energy has come out
};

class TBandFilter {
public:
  // The filter of Band at Rate, or nothing when no order up to
  // kMaxBandFilterOrder meets the class 1 mask (a band reaching Nyquist).
  static std::optional<TBandFilter> Design(const TOctaveBand& Band, double Rate);

  // The Butterworth band-pass of prototype order Order (2 * Order poles) with
  // -3 dB at Band's edges, mask or not; the edges lie below Rate / 2.
  TBandFilter(const TOctaveBand& Band, double Rate, int32_t Order);

  int32_t Order() const { return static_cast<int32_t>(FSections.size()); }
  const std::vector<TBiquad>& Sections() const { return FSections; }
  double Rate() const { return FRate; }

  // The transfer function at Hz; its largest magnitude, 1, lies in the band.
  std::complex<double> Response(double Hz) const;

  // Out[n] = sum over k >= 0 of g[k] * In[n + k], g the impulse response:
  // the causal filter run from the last sample to the first. Out has In's
  // length. Allocates nothing.
  void FilterReversed(std::span<const float> In, std::span<double> Out) const;

  // Time for the slowest pole's ringing to fall by 60 dB: the filter's own
  // decay time, about 4.4 / B for order 3 and 5.8 / B for order 4 (B the
  // bandwidth in Hz).
  double RingTimeS() const;

  // Where the impulse response's energy lies: worked out by running the
  // filter on an impulse, so it allocates and takes about RingTimeS() of
  // samples.
  TFilterEnergy ImpulseEnergy() const;

private:
  std::vector<TBiquad> FSections;
  double FRate = 0;
};
