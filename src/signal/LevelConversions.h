#pragma once
// The only conversions between dBFS and linear values (1.0 is 0 dBFS).
#include <numbers>

// e^(dB * 0.115129254) as a float; exactly 0 for -144 dB and below (and NaN).
float DecibelToAmplitude(float Decibel);
// The amplitude of that -144 dB cut-off (about 6.3e-8): the quietest level
// the conversions tell from silence.
float LevelFloorAmplitude();

// 20 * log10(Amplitude): 0 gives -infinity, a negative value NaN. Callers pass
// AbsoluteValue results.
long double AmplitudeToDecibel(float Amplitude);

long double AbsoluteValue(float Value);

// ln 2, used by the FFT to derive its order.
inline constexpr double Ln2 = std::numbers::ln2;
