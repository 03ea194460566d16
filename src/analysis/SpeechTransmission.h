#pragma once
// The Speech Transmission Index of an impulse response, the indirect
// method of IEC 60268-16:2020: per octave band 125 Hz ... 8 kHz the
// modulation transfer at the fourteen modulation frequencies from the band's
// squared response (Schroeder: m(F) = |sum h^2 e^(-j 2 pi F t)| / sum h^2),
// then the corrections and indices of StiIndex.h.
//
// The bands are the room analysis's class 1 filters run time-reversed, from
// the broadband onset (RoomAcoustics.h). A filter smears the band's energy
// over its own ring time, which alone would take up to 0.04 off m at
// 12.5 Hz in the 125 Hz band: each band's m is divided by its filter's own
// modulation transfer, so a unit impulse transmits every modulation whole.
//
// Arrays and a rate in, figures out. Any thread; the bands run on up to
// Threads threads (0: one per usable core).
#include <span>

#include "analysis/StiIndex.h"
#include "signal/Frames.h"

inline constexpr double kStiLowestRate = 22500;        // the 8 kHz band's upper edge below Nyquist
inline constexpr double kStiShortestAfterOnsetS = 1.6; // the slowest modulation's period and more
// A shorter response is taken when the energy its end may have cut off (its
// late decay continued past the end) is at most this share of its energy in
// every band: an m then moves by at most twice the share, 0.002, which
// moves the STI by less than the 0.003 it is shown to.
inline constexpr double kStiMostCutShare = 1e-3;
inline constexpr double kStiDecayIntervalS = 0.02; // the decay's smoothing, for that check

struct TSpeechTransmission {
  double Rate = 0;
  TFrame Onset = 0;
  TStiMatrix Measured{}; // m per band and modulation frequency, before any correction
  TStiFigures Figures;
};

// The response's modulation transfer per band, uncorrected. Throws
// std::invalid_argument for a rate below kStiLowestRate or a response
// shorter than kStiShortestAfterOnsetS after its onset that is cut off while
// still decaying (a shorter one that has ended is taken, with a warning),
// std::runtime_error for a silent one; the messages say what to do.
TSpeechTransmission AnalyzeSpeechTransmission(std::span<const float> Response, double Rate,
                                              const TStiLevels& Levels, int32_t Threads = 0);
