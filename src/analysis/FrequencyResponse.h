#pragma once
// The frequency response as people read it: levels in dB re a unit impulse,
// smoothed if asked, at the bins or on a logarithmic axis, with the phase and
// the group delay of the measured, the minimum-phase or the excess-phase
// response. What the command line writes, a plot draws and the window shows
// all come from here.
//
// At each point f the level is 10 lg of the mean of |H|^2 over the band
// SmoothingBand(f) (Smoothing.h), cut to 0 ... Rate/2: the integral of |H|^2
// over the band, fractional edges included, divided by the band's width.
// Bands of a few bins follow |H|^2 between the bins as a cubic through their
// values and exact slopes (BinAverage.h); narrower ones, and points between
// bins without smoothing, are evaluated from the samples directly
// (ResponseViewValues.h), so each point is its definition. Smoothed phases
// are angles of the smoothed complex response, never means of angles, taken
// with the response's delay to its peak out and put back after. Group
// delays are power-weighted means of the group delay,
// int(tau |H|^2) / int(|H|^2), which stays finite through a notch.
//
// Any thread; a call allocates its results and its running sums.
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/ResponseSpectrum.h"
#include "analysis/Smoothing.h"

enum class TPhaseMode : uint8_t {
  pmNone,
  pmRaw,     // the response's own, after the delay removal
  pmMinimum, // the minimum-phase response of the same magnitude
  pmExcess,  // raw minus minimum: the all-pass part, the delay included
};

enum class TFrequencyPoints : uint8_t {
  fpLogarithmic, // PointsPerOctave points per octave from From on (LogFrequencyAxis.h)
  fpBins,        // every bin of the transform from From to To
};

struct TResponseView {
  TSmoothing Smoothing;
  TFrequencyPoints Points = TFrequencyPoints::fpLogarithmic;
  int32_t PointsPerOctave = 48; // 1 ... kMostPointsPerOctave
  // Hz. Unset, From is kDefaultLowestFrequency, or the gate's lowest
  // frequency when that is higher, and To is half the rate.
  std::optional<double> From, To;
  TPhaseMode Phase = TPhaseMode::pmNone;
  // Phases continuous along the axis (turns added as the group delay
  // predicts) instead of wrapped into -180 ... 180 degrees.
  bool UnwrapPhase = false;
  // The group delay of the phase asked for; of the response itself with pmNone.
  bool GroupDelay = false;
};

inline constexpr double kDefaultLowestFrequency = 20;
inline constexpr int32_t kMostPointsPerOctave = 1000;
// A logarithmic axis holds at most this many points (100 octaves at the
// densest): points between bins each cost a pass over the response.
inline constexpr double kMostLogarithmicPoints = 100000;

struct TFrequencyResponse {
  TDoubleArray FrequencyHz;
  TDoubleArray MagnitudeDB;  // -400 dB where the band holds no energy
  TDoubleArray PhaseDeg;     // empty with pmNone
  TDoubleArray GroupDelayMs; // empty unless asked

  // What was computed, for the notes beside the curve and its markers.
  double From = 0, To = 0;                   // Hz, the range the points cover
  double GateLowestFrequency = 0;            // Hz; 0 without a gate
  double GateStartMs = 0, GateCoveredMs = 0; // as TResponseSpectrum's
  double RemovedDelay = 0;                   // samples
  TFrame PeakSample = 0;
  int32_t TransformLength = 0;
  // The cepstral transform's length and the magnitude deviation it left
  // (MinimumPhase.h); 0 unless a minimum or excess phase was asked for.
  int32_t MinimumPhaseLength = 0;
  double MinimumPhaseDeviationDB = 0;
};

// The view of Spectrum. Throws EResponseSettingsError for a range outside
// 0 ... Rate/2 or upside down, a start at 0 Hz on the logarithmic axis,
// points per octave out of range, more than kMostLogarithmicPoints points, a bad smoothing, or a
// minimum or excess phase from a spectrum prepared without the minimum phase.
TFrequencyResponse EvaluateResponse(const TResponseSpectrum& Spectrum, const TResponseView& View);

struct TResponseSettings {
  std::optional<TGate> Gate;
  TDelayRemoval Delay;
  TResponseView View;
};

// Prepares the spectrum (with the minimum phase when the view needs it) and
// evaluates the view: the one call for a single curve. Throws as
// PrepareResponseSpectrum and EvaluateResponse.
TFrequencyResponse ComputeFrequencyResponse(std::span<const float> Response, double Rate,
                                            const TResponseSettings& Settings);
