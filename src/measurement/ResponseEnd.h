#pragma once
// How much of a circular deconvolution the result keeps. The recording's
// length less the excitation's, R - E, holds every frequency's response up
// to that lag, and is kept whenever the response has died away by then.
// But a band-limited device (a woofer) can stay below its noise through the
// sweep's last octaves, so that the recording ends with the excitation and
// R - E is a few hundred samples, while the frequencies the sweep passed
// first left their whole decay in the recording, at lags up to R. Such a
// response is kept until its level has come within kFinishedMarginDb of its
// noise, and as far again, so that it ends in noise as a complete take does.
//
// The noise is read before the response's start, at the lags -E/20 ...
// -E/200 of the circular deconvolution: clear of the response, and later
// than a log sweep's harmonics (the second lies about E/10 before the start
// for a sweep over the audio band).
//
// Pure computation on its arguments; any thread.
#include <span>

#include "signal/Frames.h"

// A response has died away where its level is within this of its noise.
inline constexpr double kFinishedMarginDb = 10.0;
// The level is the mean square over this long: longer than a period of the
// lowest band the analysis reads (25 Hz).
inline constexpr double kEndWindowSeconds = 0.05;

// The mean squared sample of Circular at the lags [Start - E/20,
// Start - E/200), wrapping around its start; NaN when that range is empty
// (E below 40).
double PreStartNoiseEnergy(std::span<const float> Circular, TFrame Start, TFrame ExcitationLength);

// The mean squared sample of Response over the kEndWindowSeconds before End
// (from 0 when End is closer to the start). End is at most its size.
double EndEnergy(std::span<const float> Response, TFrame End, double SampleRate);

// The mean square at or below which Response has died away: NoiseEnergy
// (no lower than the level floor below the response's peak) raised by
// kFinishedMarginDb.
double DiedAwayEnergy(std::span<const float> Response, double NoiseEnergy);

// How many samples of Response (the longest the recording supports, from
// the response's start) to keep: Shortest when it has died away there;
// otherwise twice as far as the first point past Shortest where it has, at
// most all of it. Shortest alone when NoiseEnergy is NaN.
TFrame KeptResponseLength(std::span<const float> Response, TFrame Shortest, double NoiseEnergy,
                          double SampleRate);
