#pragma once
// Room-acoustic analysis of an impulse response (ISO 3382-1): per band
// (the broadband response, octaves or third octaves) the decay times EDT,
// T20 and T30, clarity C50 and C80, definition D50, centre time Ts, and
// the peak-to-noise and impulse-to-noise ratios, with the decay curve,
// regression lines, noise level and crossing behind them.
//
// How: the onset is found on the broadband response (ImpulseOnset.h) and
// used for every band; each band is the response filtered time-reversed by
// its class 1 band filter (BandFilter.h), its time zero the onset moved by
// the filter's delay; its noise level and the decay's crossing come from
// Lundeby's iteration (LundebyNoise.h), its decay curve from Schroeder's
// integral with Chu's noise subtraction and the tail added back
// (DecayCurve.h); the figures and their validity rules are in
// RoomFigures.h and FigureValidity.h.
//
// Arrays and a rate in, figures out: no device, no file. Any thread. The
// bands are independent tasks, each with its own buffers, run in parallel on
// Options.Threads threads; nothing stops the band filters being batched
// across bands into vector lanes later.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "analysis/OctaveBands.h"
#include "analysis/RoomFigures.h"
#include "signal/Frames.h"

struct TRoomAnalysisOptions {
  TBandSet Bands = TBandSet::bsOctave;
  int32_t Threads = 0;        // 0: one per usable core; 1: on the calling thread only
  double CurveStepS = 0.5e-3; // spacing of each band's decay curve points
};

struct TRoomAnalysis {
  double Rate = 0;
  TFrame Length = 0; // samples handed in; the analysis ends at the last one that is not 0
  TFrame Onset = 0;
  std::vector<TBandFigures> Bands; // the broadband response first, then the bands ascending
  // About the whole response: silence, bands of the set left out.
  std::vector<std::string> Warnings;

  double OnsetS() const { return static_cast<double>(Onset) / Rate; }
};

// The bands of Set that a response of Length samples at Rate can be
// analysed in, ascending, after the broadband response: those whose filter
// meets the class 1 mask below Nyquist and rings for no more than half the
// response.
std::vector<TOctaveBand> AnalysableBands(TBandSet Set, double Rate, TFrame Length);

// About the bytes one band's analysis of a response of Length samples
// takes at its peak (its filtered energies, their running sums and the
// decay curve, in double precision): a caller holds the bands in flight
// (Options.Threads) to what its memory allows.
inline constexpr std::size_t kRoomAnalysisBytesPerFrame = 28;
inline std::size_t RoomAnalysisBandBytes(TFrame Length) {
  return kRoomAnalysisBytesPerFrame * static_cast<std::size_t>(std::max<TFrame>(Length, 0));
}

// Throws std::invalid_argument for a rate that is not positive.
TRoomAnalysis AnalyzeRoom(std::span<const float> Response, double Rate,
                          const TRoomAnalysisOptions& Options = {});
