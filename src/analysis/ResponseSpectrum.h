#pragma once
// The costly half of a frequency response: an impulse response, gated if
// asked, transformed once onto a fine grid of bins with the values every
// view of it reads (levels, phases, group delays, the minimum-phase
// response). Views (FrequencyResponse.h) are then cheap to evaluate, so a
// window can change the smoothing or the axis without transforming again.
//
// Levels are re a unit impulse: an impulse of 1.0 is 0 dB at every bin,
// whatever the transform length. The time origin is the response's first
// sample unless a delay is removed.
//
// Any thread; one call allocates its arrays and sizes FFT objects (the FFT
// tables' lock).
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Gate.h"
#include "analysis/MinimumPhase.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

enum class TDelayMode : uint8_t {
  dmNone,    // phases keep the response's time origin
  dmAuto,    // remove the delay to the (gated) response's peak
  dmSamples, // remove Samples (any real number)
};

struct TDelayRemoval {
  TDelayMode Mode = TDelayMode::dmNone;
  double Samples = 0;
};

struct TSpectrumSettings {
  std::optional<TGate> Gate;
  TDelayRemoval Delay;
  bool MinimumPhase = false; // also compute the minimum-phase response
};

// The most samples a response (or the gated part of it, up to the gate's
// end) may have: the transform is at most twice as long.
inline constexpr TFrame kLongestAnalysedResponse = TFrame{1} << 22;

struct TResponseSpectrum {
  double Rate = 0;
  // N: a power of two at least twice the analysed samples and at least the
  // rate (up to 2 kLongestAnalysedResponse), so bins lie at most 1 Hz apart;
  // bins k = 0 ... N/2 at k Rate / N Hz.
  int32_t TransformLength = 0;
  std::vector<std::complex<double>> Response; // H_k, the removed delay taken out
  TDoubleArray Power;                         // |H_k|^2
  // -d phi / d omega and d ln|H| / d omega in samples, exact at each bin
  // (Re and Im of the transform of n h[n] over H); 0 where Power is 0. The
  // slopes let band means follow the spectrum between bins (BinAverage.h).
  TDoubleArray GroupDelay; // the removed delay taken out
  TDoubleArray LogMagnitudeSlope;
  // d (GroupDelay |H|^2) / d omega, exact at each bin (from the transform of
  // n^2 h[n]): the slopes that let power-weighted group delays follow the
  // spectrum between bins as closely as the levels do.
  TDoubleArray WeightedDelaySlope;
  TDoubleArray UnwrappedPhase;          // radians, continuous from DC
  std::optional<TMinimumPhase> Minimum; // with TSpectrumSettings::MinimumPhase

  TFrame AnalysedSamples = 0; // the response's length, or up to the gate's end
  // The analysed (gated) samples h[n] themselves: where a band is too narrow
  // for the bins, or a point lies between them, the view evaluates the
  // transform directly (DirectTransform.h).
  TDoubleArray Samples;
  TFrame PeakSample = 0;   // largest magnitude of the (gated) response
  double RemovedDelay = 0; // samples
  // 1 / the gate's length, or of the part of it the response reaches when it
  // ends inside the gate: below it the gated response says little about the
  // system. 0 without a gate (the response is taken as complete).
  double GateLowestFrequency = 0; // Hz
  double GateStartMs = 0;         // the gate's start from the first sample
  double GateCoveredMs = 0;       // how much of the gate the response reaches

  double BinWidth() const { return Rate / TransformLength; }
  int32_t Bins() const { return TransformLength / 2 + 1; }
};

// Throws EResponseSettingsError for a rate that is not a positive number, a
// bad gate or a delay that is not finite; EResponseInputError for an empty,
// silent or non-finite response (naming the first bad sample), one longer
// than kLongestAnalysedResponse, or a gate that passes no sample.
TResponseSpectrum PrepareResponseSpectrum(std::span<const float> Response, double Rate,
                                          const TSpectrumSettings& Settings);
