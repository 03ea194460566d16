#pragma once
// The STIPA test signal (IEC 60268-16:2020 Annex B): in each of the seven
// octave bands a half-octave noise carrier at the band centre (the band is
// narrow enough for pink and white to differ by under 1 dB across it),
// at the level of the default speech spectrum, its intensity modulated by
// the band's two frequencies, each to depth 0.55:
//   I(t) = 1 + 0.55 (sin 2 pi f1 t - sin 2 pi f2 t),
// which stays above 0 because f2 = 5 f1 in every band.
//
// The carriers are Gaussian noise through the band filters of this layer
// (BandFilter.h), their slow envelope divided out (a Gaussian carrier's own
// intensity fluctuations would take up to 0.03 off the STI of a unit room),
// so the signal lives here rather than with the plain generators of the
// signal layer. Deterministic for a seed. Any thread.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/StiConstants.h"

inline constexpr double kStipaDepth = 0.55;
// The two modulation frequencies of each band, 125 Hz ... 8 kHz.
inline constexpr std::array<std::array<double, 2>, kStiBands> kStipaModulationHz{
    {{1.6, 8}, {1, 5}, {0.63, 3.15}, {2, 10}, {1.25, 6.25}, {0.8, 4}, {2.5, 12.5}}};

struct TStipaSignalOptions {
  double Rate = 48000;
  double Seconds = 18;
  uint32_t Seed = 1;
  double Depth = kStipaDepth; // 0: the carriers unmodulated, a noise of the same spectrum
};

// The signal, its peak at 0.5 (all zeros for no samples). A carrier whose
// half octave reaches the Nyquist frequency is left out (below 19 kHz, the
// 8 kHz one): the window may ask for any rate and length, and the analysis
// refuses what cannot be measured.
std::vector<float> StipaSignal(const TStipaSignalOptions& Options);
