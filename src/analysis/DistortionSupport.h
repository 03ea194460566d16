#pragma once
// What a measurement with harmonics can support, point by point; the
// distortion figures leave out the rest and say why.
//
// - H1 under the noise: where the device passes nothing (a woofer above its
//   range), H1 and every harmonic are noise, and their ratio says nothing.
//   The noise is read from the third quarter of the linear response after
//   its arrival, where it has decayed (its power spectrum over a third of
//   an octave, scaled to the length H1 is read from); H1 must stand 10 dB
//   above it.
// - The sweep's start: harmonic k of a fundamental f just above the start
//   frequency f1 is cut short by the sweep's first sample (its Fresnel zone
//   reaches back past it), so it comes out up to decibels off. Supported
//   where the time since the start, L ln(f / f1), spans four Fresnel times
//   sqrt(L / (k f)) of harmonic k's own sweep.
// - Half the rate: a harmonic above 90 % of half the rate lies in the
//   converters' filter band, and the sweep's own harmonic folds back onto
//   it there (5 dB off at 47.5 kHz at 96 kHz); it is treated as one the
//   sweep did not excite.
//
// L, the sweep's rate constant, is read from the windows the separation
// cut: H2 ends L ln 2 / 2 after the linear response's arrival.
// Plain values; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/HarmonicSeparation.h"

// Why a point of the figures was left out, as bits.
enum TDistortionGap : uint8_t {
  dgNone = 0,
  dgH1UnderNoise = 1, // every harmonic and THD left out
  dgSweepStart = 2,   // the harmonics too near the start left out, and THD
  dgHalfRate = 4,     // a harmonic above 90 % of half the rate left out
};

// The reasons in Gaps, for a note: "H1 under the noise; too near the
// sweep's start". Empty for none.
std::string DistortionGapText(uint8_t Gaps);

// Below this fraction of half the rate a harmonic is read.
inline constexpr double kHighestHarmonicFraction = 0.9;

class TDistortionSupport {
public:
  // Start: the sweep's start frequency f1, Hz.
  TDistortionSupport(const THarmonicResponses& Responses, double Start);

  // |H1|^2 of the noise at Frequency, as H1 is read (0 when unknown).
  double NoisePower(double Frequency) const;
  bool H1AboveNoise(double Frequency, double H1) const;
  bool PastSweepStart(int Order, double Frequency) const;
  bool BelowHalfRate(int Order, double Frequency) const;
  // In seconds; 0 when the windows do not tell.
  double RateConstant() const { return FRateConstant; }

private:
  double FRate = 0.0, FStart = 0.0, FRateConstant = 0.0;
  // Noise power per bin of the noise segment's transform, summed from bin
  // 0: band averages in constant time.
  std::vector<double> FNoiseSums;
  double FBinWidth = 0.0;
  double FScale = 0.0; // H1's length over the segment's
};
