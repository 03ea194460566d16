#pragma once
// Fractional-octave smoothing: which band around each frequency is averaged.
// The band around f runs from f * 2^(-w/2) to f * 2^(w/2) for a width of w
// octaves (rectangular and centred on a logarithmic axis); the mean over it
// is taken over linear frequency, every hertz weighing the same, so that the
// result is the band's power over its bandwidth. Any thread; no state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TSmoothingMode : uint8_t {
  smNone,           // each frequency's own bin
  smOctaveFraction, // 1/Fraction octave everywhere
  smVariable,       // 1/48 octave up to 100 Hz, widening to 1/3 octave at 10 kHz and above
  smERB,            // one equivalent rectangular bandwidth (Glasberg and Moore 1990)
};

struct TSmoothing {
  TSmoothingMode Mode = TSmoothingMode::smNone;
  int32_t Fraction = 3; // smOctaveFraction only: 1/Fraction octave, at least 1
};

// The fractions the texts name: 1/1, 1/2, 1/3, 1/6, 1/12, 1/24, 1/48 octave.
inline constexpr int32_t kOctaveFractions[] = {1, 2, 3, 6, 12, 24, 48};

struct TFrequencyBand {
  double Low = 0, High = 0; // Hz
};

// Width of the band around Frequency (Hz, > 0) in octaves; 0 for smNone.
// Variable: log w runs linearly in log f from 1/48 at 100 Hz to 1/3 at
// 10 kHz (1/12 at 1 kHz). ERB: the band is 24.7 * (4.37 f / 1000 + 1) Hz
// wide, its edges placed as for the octave fractions.
double SmoothingWidthOctaves(const TSmoothing& Smoothing, double Frequency);

// The band around Frequency: Low = High = Frequency for smNone.
TFrequencyBand SmoothingBand(const TSmoothing& Smoothing, double Frequency);

// "none", "1/N" (N one of kOctaveFractions), "var", "erb"; std::nullopt for
// anything else.
std::optional<TSmoothing> SmoothingFromText(std::string_view Text);

// The setting as a reader sees it: "none", "1/3 octave", "variable (...)", "ERB".
std::string SmoothingDescription(const TSmoothing& Smoothing);

// Throws EResponseSettingsError for a fraction below 1.
void CheckSmoothing(const TSmoothing& Smoothing);
