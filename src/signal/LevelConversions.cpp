#include "signal/LevelConversions.h"

#include <cmath>

namespace {
// ln(10)/20 cut to nine decimals, used as written.
constexpr long double kFactor = 0.115129254L;
constexpr float kFloorDecibel = -144.0f;
} // namespace

float DecibelToAmplitude(float Decibel) {
  if (Decibel > kFloorDecibel) return static_cast<float>(std::exp(Decibel * kFactor));
  return 0.0f;
}

float LevelFloorAmplitude() {
  return static_cast<float>(std::exp(kFloorDecibel * kFactor));
}

long double AmplitudeToDecibel(float Amplitude) {
  static const long double kLog10Of2 = std::log10(2.0L);
  return 20.0L * (kLog10Of2 * std::log2(static_cast<long double>(Amplitude)));
}

long double AbsoluteValue(float Value) {
  return std::fabs(static_cast<long double>(Value));
}
