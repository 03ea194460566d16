#pragma once
// Harmonic distortion as a function of the fundamental (excitation)
// frequency f, as THD-versus-frequency plots are drawn: harmonic k is read
// in its own response's spectrum at k f, so its curve sits above the
// frequency that produced it.
//   H1 level:      20 lg |H1(f)|
//   harmonic k:    20 lg (|Hk(k f)| / |H1(f)|), dB re H1
//   THD(f):        sqrt(sum over k of |Hk(k f)|^2) / |H1(f)|, percent and dB
// A harmonic whose k f lies above the sweep's stop frequency was never
// excited there: its value is NaN, and THD sums the harmonics that were (NaN
// when none was). What the data cannot support (DistortionSupport.h) is NaN
// too, with its reason in Gaps: a harmonic above 90 % of half the rate as
// one never excited; where H1 is under the noise, or a harmonic too near
// the sweep's start, THD as well, since it would miss that harmonic.
//
// Plain functions; allocate what they return; any thread.
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/HarmonicSeparation.h"

struct TDistortionFigures {
  std::vector<double> Frequencies; // fundamental f, Hz, ascending
  std::vector<double> H1Db;
  // [k - 2][i] for k = 2 ... HighestOrder.
  std::vector<std::vector<double>> HarmonicDb;
  std::vector<double> ThdPercent;
  std::vector<double> ThdDb;
  // Why values of each point were left out: TDistortionGap bits.
  std::vector<uint8_t> Gaps;
  // Third-octave labels ("31.5", "1.25k") for a table; empty for curves.
  std::vector<std::string> Labels;

  int HighestOrder() const { return static_cast<int>(HarmonicDb.size()) + 1; }
};

// The response's spectrum at Frequency (Hz), with time 0 at Response.Lead:
// the discrete-time Fourier transform summed in double precision.
std::complex<double> ResponseAt(const TCutResponse& Response, double Frequency, double SampleRate);

// On the bins of one transform long enough for every response, from Start
// to Stop (the sweep's range, Hz): harmonic k of bin i is bin k i, exactly.
TDistortionFigures DistortionCurves(const THarmonicResponses& Responses, double Start, double Stop);

// At the third-octave centres within Start ... Stop, each read at its exact
// frequency (ResponseAt).
TDistortionFigures DistortionTable(const THarmonicResponses& Responses, double Start, double Stop);
