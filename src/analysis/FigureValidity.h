#pragma once
// Which figures a band's dynamic range supports. A decay time needs its
// regression range to lie, with a margin, above where the decay curve meets
// the noise: EDT needs an impulse-to-noise ratio of 20 dB, T20 35 dB, T30
// 45 dB. A band is flagged when its bandwidth B times the decay time T is
// below kMinBandwidthDecayProduct: there the reversed band filter's spread
// of the band's start moves EDT by more than its 5 % JND. Worked out on the
// mean band energy of a diffuse exponential decay, E(t) = sum over k of
// g^2(k) e(t + k) for the filter's impulse response g, put through the
// analysis: EDT +5.6 % at B T = 9 and +4.6 % at 10 for order 3 (+5.9 %,
// +4.8 % for order 4), C80 -0.9 dB and D50 -0.05 at 9 in the 31.5 Hz third,
// T20 and T30 within 0.01 % from B T = 6 on.
#include <optional>
#include <string>
#include <vector>

struct TBandFigures;

// A decay time's evaluation range (dB re the curve's start) and the INR it needs.
struct TDecayRange {
  const char* Name;
  double UpperDb, LowerDb;
  double MinInrDb;
};
inline constexpr TDecayRange kEdtRange{"EDT", 0, -10, 20};
inline constexpr TDecayRange kT20Range{"T20", -5, -25, 35};
inline constexpr TDecayRange kT30Range{"T30", -5, -35, 45};

// Why a decay time is missing, or nothing when InrDb supports Range.
std::optional<std::string> InrShortfall(const TDecayRange& Range, double InrDb);

// C50, C80, D50 and Ts need the INR EDT needs: below it the noise, taken off
// or not, moves them by several times their just-noticeable differences
// (C80 by 3 dB, Ts by 0.5 s at INR 6 dB and T 2 s). From 20 dB on, the energy
// beyond the crossing, which only the fitted line knows, is at most 1 % of
// the total: D50 then moves by 0.01 at worst, under its JND of 0.05.
inline constexpr double kEarlyEnergyMinInrDb = 20;

// Why C50, C80, D50 and Ts are missing, or nothing when InrDb supports them.
std::optional<std::string> EarlyEnergyInrShortfall(double InrDb);

// ISO 3382-2: T30 more than 10 % longer than T20 is a curved decay (two
// slopes, a coupled space) that no single decay time describes.
inline constexpr double kMaxCurvaturePct = 10;

// 100 (T30 / T20 - 1), in per cent.
double CurvaturePct(double T20S, double T30S);

// The flag for a curvature beyond kMaxCurvaturePct, or nothing.
std::optional<std::string> CurvatureWarning(double CurvaturePct);

inline constexpr double kMinBandwidthDecayProduct = 10;

// The flag for a band filter of BandwidthHz ringing for RingS (its 60 dB ring
// time) against a decay time DecayS, or nothing when BandwidthHz * DecayS
// reaches kMinBandwidthDecayProduct.
std::optional<std::string> FilterRingWarning(double RingS, double BandwidthHz, double DecayS);

// The warning lines of a band: Flags first, then one line per reason for
// the missing figures, naming them ("C50, C80, D50, Ts: no decay above the noise").
std::vector<std::string> BandWarnings(const TBandFigures& Figures,
                                      const std::vector<std::string>& Flags);
