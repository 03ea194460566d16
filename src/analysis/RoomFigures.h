#pragma once
// The room-acoustic figures of one band (ISO 3382-1) and what a window or a
// plot needs to show how they came about: the decay curve, its regression
// lines, the noise level and the crossing. A figure the band cannot support
// is missing, with the reason, instead of a number.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/DecayRegression.h"
#include "analysis/OctaveBands.h"
#include "signal/Frames.h"

// A figure, or why there is none.
struct TRoomFigure {
  std::optional<double> Value;
  std::string Missing; // set exactly when Value is empty

  static TRoomFigure Of(double Value) { return {Value, {}}; }
  static TRoomFigure None(std::string Why) { return {std::nullopt, std::move(Why)}; }
};

// How a band decays, for drawing. Times are seconds from the band's time
// zero (the onset, moved by the band filter's delay).
struct TBandDecay {
  double StepS = 0;           // spacing of LevelDb's points
  std::vector<float> LevelDb; // decay curve, dB re its start, from time zero to the crossing
  double IntervalS = 0;       // spacing of EnvelopeDb's points (their centres lie half a step in)
  std::vector<float>
      EnvelopeDb;        // squared response smoothed as Lundeby's last pass did, dB re PeakEnergy
  double PeakEnergy = 0; // largest squared sample of the band
  std::optional<double>
      NoiseDb; // mean noise energy, dB re PeakEnergy (missing for digital silence)
  std::optional<double> CrossingS;     // where the late decay meets the noise
  std::optional<TDecayLine> LateDecay; // Lundeby's last fit, on EnvelopeDb's scale
};

struct TBandFigures {
  TOctaveBand Band;
  int32_t FilterOrder = 0; // 0 for the broadband response
  double FilterRingS = 0;  // the band filter's 60 dB ring time
  double ZeroS = 0;        // the band's time zero, seconds from the response's first sample
                           // (before it, for a band whose filter delays more than the onset)

  TRoomFigure Edt, T20, T30;                                // seconds
  std::optional<TRegressionLine> EdtLine, T20Line, T30Line; // on Decay.LevelDb
  TRoomFigure C50, C80;                                     // dB
  TRoomFigure D50;                                          // 0 ... 1
  TRoomFigure Ts;                                           // seconds
  TRoomFigure CurvaturePct;                                 // 100 (T30 / T20 - 1), per cent
  TRoomFigure Pnr, Inr;                                     // dB
  // The decay rose out of its noise, but where it meets the noise did not
  // settle (every decay figure is then missing for that reason).
  bool CrossingUnsettled = false;
  // Sound strength (SoundStrength.h), dB; none when no distance was given.
  std::optional<TRoomFigure> G;
  TBandDecay Decay;
  // The flags, then the missing figures with their reasons, one line per
  // reason ("T20, T30: INR 31.0 dB, below the 35 dB T20 needs").
  std::vector<std::string> Warnings;
};

// What the figures of one band need.
struct TBandSignal {
  TOctaveBand Band;
  // Squared samples of the band's response, from where its early energy
  // may begin (for a band, the onset less the span of its filter's ringing)
  // to where its noise is whole (for a band, the end less that span).
  std::span<const double> Energy;
  TFrame Zero = 0; // index in Energy of the band's time zero
  double Rate = 0;
  int32_t FilterOrder = 0;
  double FilterRingS = 0;
  double CurveStepS = 0.5e-3;
};

// All figures of one band. Any thread; allocates.
TBandFigures ComputeBandFigures(const TBandSignal& Signal);

// Figures's missing for "noise only" given Why instead (a response too
// short to show its decay has no noise to tell it from); its warnings anew.
void ReplaceNoiseOnlyReason(TBandFigures& Figures, const std::string& Why);

// The figures of a response that has none to give (a silent one): each
// missing for Why.
TBandFigures MissingBandFigures(const TOctaveBand& Band, const std::string& Why);
