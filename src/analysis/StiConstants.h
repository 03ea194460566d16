#pragma once
// The constants of the Speech Transmission Index (IEC 60268-16:2020): its
// seven octave bands, fourteen modulation frequencies, male weights,
// absolute reception thresholds and default speech spectrum. Plain data.
#include <array>
#include <cstdint>

inline constexpr int32_t kStiBands = 7;        // octaves 125 Hz ... 8 kHz
inline constexpr int32_t kStiModulations = 14; // 0.63 ... 12.5 Hz

using TStiBandValues = std::array<double, kStiBands>;
using TStiModulationValues = std::array<double, kStiModulations>;
using TStiMatrix = std::array<TStiModulationValues, kStiBands>;

// Index x of each band in the octave set, mid-band 1000 * G^x Hz.
inline constexpr std::array<int32_t, kStiBands> kStiBandIndices{-3, -2, -1, 0, 1, 2, 3};

inline constexpr TStiModulationValues kStiModulationHz{0.63, 0.8, 1, 1.25, 1.6, 2,  2.5,
                                                       3.15, 4,   5, 6.3,  8,   10, 12.5};

// Male weights: alpha per band, beta per pair of adjacent bands.
inline constexpr TStiBandValues kStiAlpha{0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173};
inline constexpr std::array<double, kStiBands - 1> kStiBeta{0.085, 0.078, 0.065,
                                                            0.011, 0.047, 0.095};

// Absolute reception threshold per band, dB SPL.
inline constexpr TStiBandValues kStiReceptionThresholdDb{46, 27, 12, 6.5, 7.5, 8, 12};

// Speech band levels re the 500 Hz band, for a stated A-weighted level.
inline constexpr TStiBandValues kStiSpeechSpectrumDb{-2.5, 0.5, 0, -6, -12, -18, -24};
