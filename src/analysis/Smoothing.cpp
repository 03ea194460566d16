#include "analysis/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/ResponseErrors.h"

namespace {
constexpr double kVariableLowHz = 100, kVariableHighHz = 10000;
constexpr double kVariableNarrow = 1.0 / 48, kVariableWide = 1.0 / 3;

double ERBHz(double Frequency) {
  return 24.7 * (4.37 * Frequency / 1000 + 1);
}
} // namespace

double SmoothingWidthOctaves(const TSmoothing& Smoothing, double Frequency) {
  switch (Smoothing.Mode) {
  case TSmoothingMode::smNone:
    return 0;
  case TSmoothingMode::smOctaveFraction:
    return 1.0 / Smoothing.Fraction;
  case TSmoothingMode::smVariable: {
    const double f = std::clamp(Frequency, kVariableLowHz, kVariableHighHz);
    const double position =
        std::log(f / kVariableLowHz) / std::log(kVariableHighHz / kVariableLowHz);
    return kVariableNarrow * std::pow(kVariableWide / kVariableNarrow, position);
  }
  case TSmoothingMode::smERB:
    // Edges f * 2^(-w/2) and f * 2^(w/2) lie ERB apart: 2 f sinh(w ln2 / 2) = ERB.
    return 2 * std::asinh(ERBHz(Frequency) / (2 * Frequency)) / std::numbers::ln2;
  }
  return 0;
}

TFrequencyBand SmoothingBand(const TSmoothing& Smoothing, double Frequency) {
  const double half = std::exp2(SmoothingWidthOctaves(Smoothing, Frequency) / 2);
  return {Frequency / half, Frequency * half};
}

std::optional<TSmoothing> SmoothingFromText(std::string_view Text) {
  if (Text == "none") return TSmoothing{};
  if (Text == "var") return TSmoothing{TSmoothingMode::smVariable};
  if (Text == "erb") return TSmoothing{TSmoothingMode::smERB};
  for (const int32_t fraction : kOctaveFractions)
    if (Text == "1/" + std::to_string(fraction))
      return TSmoothing{TSmoothingMode::smOctaveFraction, fraction};
  return std::nullopt;
}

std::string SmoothingDescription(const TSmoothing& Smoothing) {
  switch (Smoothing.Mode) {
  case TSmoothingMode::smNone:
    return "none";
  case TSmoothingMode::smOctaveFraction:
    return "1/" + std::to_string(Smoothing.Fraction) + " octave";
  case TSmoothingMode::smVariable:
    return "variable (1/48 octave below 100 Hz to 1/3 octave above 10 kHz)";
  case TSmoothingMode::smERB:
    return "ERB";
  }
  return "?";
}

void CheckSmoothing(const TSmoothing& Smoothing) {
  if (Smoothing.Mode == TSmoothingMode::smOctaveFraction && Smoothing.Fraction < 1)
    throw EResponseSettingsError("Smoothing of 1/" + std::to_string(Smoothing.Fraction) +
                                 " octave is no band: use 1/1, 1/2, 1/3, 1/6, 1/12, 1/24 or 1/48.");
}
