#pragma once
// The figures of several source-microphone pairs averaged (ISO 3382-2): per
// band the arithmetic mean of each figure over the responses that have it,
// and for T20 and T30 the standard deviation the standard gives for a mean
// over N pairs,
//   sigma(T20) = 0.88 T20 sqrt((1 + 1.90/n) / (N B T20)),
//   sigma(T30) = 0.55 T30 sqrt((1 + 1.52/n) / (N B T30)),
// with n = 10 for the integrated impulse response, B = 0.71 f_c for an
// octave and 0.23 f_c for a third octave, T the mean. The broadband
// response has no bandwidth and so no deviation. Any thread; allocates.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/RoomAcoustics.h"

struct TAveragedBand {
  // The means in the figures' own places (Band, Edt ... Inr, G); the
  // decay curve and the lines stay empty. Its Warnings say which figures
  // fewer than all the responses had.
  TBandFigures Mean;
  TRoomFigure T20Sd, T30Sd; // seconds
  int32_t Count = 0;        // responses that have this band
};

struct TRoomAverage {
  int32_t Count = 0;                // responses averaged
  std::vector<TAveragedBand> Bands; // the broadband response first, as each analysis has them
};

// The averaging constants: n, and B / f_c per band fraction.
inline constexpr double kIntegratedImpulseAverages = 10;
double NoiseBandwidthHz(const TOctaveBand& Band); // 0 for the broadband response

// sigma(T20) and sigma(T30) of a mean T over N pairs in Band; none for the
// broadband response.
TRoomFigure T20StandardDeviation(double T20, int32_t N, const TOctaveBand& Band);
TRoomFigure T30StandardDeviation(double T30, int32_t N, const TOctaveBand& Band);

// Analyses averaged band by band (bands matched by their label, in the
// order the first analysis that has them lists them).
TRoomAverage AverageRoomAnalyses(std::span<const TRoomAnalysis* const> Analyses);
