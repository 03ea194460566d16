#pragma once
// The checks after each measurement, per channel, so that a take that
// clipped, recorded silence or drowned in noise says so instead of only
// "Done!". Each problem is one sentence with what to do about it.
//
//  - clipped: samples at full scale (kClipLevel) while measuring: their
//    count and the earliest time;
//  - silent: the recording's peak below kSilentPeakDb (a disconnected or
//    muted input); nothing else is checked on such a channel;
//  - low excitation-to-noise ratio: the recording's mean power over the
//    excitation against the noise floor's, below kMinimumEnrDb (only with
//    a noise phase);
//  - no response: the response's peak-to-noise ratio below kMinimumPnrDb;
//  - low impulse-to-noise ratio: below kMinimumInrDb, the range T20 needs;
//  - unfinished: the response's last kEndWindowSeconds still lie more than
//    kFinishedMarginDb above its noise (ResponseEnd.h): it was cut before
//    its sound had died away.
// PNR and INR come from the room-acoustic analysis of the broadband
// response (RoomAcoustics.h). A timing reference is a cable: it is checked
// for clipping and silence only (its peak is checked where it is used).
//
// Pure computation; any thread.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "measurement/MeasurementError.h"
#include "signal/Frames.h"

inline constexpr double kSilentPeakDb = -80.0;
inline constexpr double kMinimumEnrDb = 20.0;
inline constexpr double kMinimumPnrDb = 20.0;
inline constexpr double kMinimumInrDb = 35.0;

enum class TQualityProblem : uint8_t {
  qpClipped,
  qpSilent,
  qpLowEnr,
  qpNoResponse,
  qpLowInr,
  qpUnfinished
};

// "12.3 dB": a level as the warnings give it.
std::string Decibels(double Value);

// "clipped", "silent", "low_enr", "no_response", "low_inr", "unfinished".
const char* QualityProblemName(TQualityProblem Problem);

struct TQualityWarning {
  int32_t Input = 0; // the driver's input index
  TQualityProblem Problem = TQualityProblem::qpClipped;
  std::string Text; // Advised in neutral words
  // The sentence, with its advice on a setting (if any) for a front end to
  // word (MeasurementError.h).
  TAdvisedText Advised;
};

// What the gate looks at in one recorded channel.
struct TChannelQuality {
  int32_t Input = 0;
  float Peak = 0.0f;
  TFrame Clipped = 0;
  TFrame FirstClip = -1;
  // The averaged recording and, when there was a noise phase, its noise floor.
  std::span<const float> Recording;
  std::span<const float> NoiseFloor;
  // The impulse response; empty when there is none (no deconvolution).
  std::span<const float> Response;
  // The response's noise, a mean squared sample read before its start
  // (ResponseEnd.h); NaN when unknown.
  double ResponseNoise = std::numeric_limits<double>::quiet_NaN();
  bool Reference = false;
  // The driver's name of the input; empty when unknown.
  std::string Name;
};

// The warnings of every channel, in channel order. ExcitationLength is
// the played excitation's; Output names the output in the suggestions.
std::vector<TQualityWarning> CheckQuality(std::span<const TChannelQuality> Channels,
                                          TFrame ExcitationLength, double SampleRate,
                                          int32_t Output);

// The broadband peak-to-noise and impulse-to-noise ratios of Response, dB;
// NaN where the analysis has none (an INR of a response that does not
// decay; both of a silent one). A response without noise (digital silence
// around its peak) has an infinite PNR.
struct TResponseRatios {
  double PnrDb;
  double InrDb;
  // NaN InrDb of a response that does decay out of its noise, but whose
  // decay/noise crossing would not settle (a woofer's few uneven cycles).
  bool InrUnsettled = false;
};
TResponseRatios ResponseRatios(std::span<const float> Response, double SampleRate);
