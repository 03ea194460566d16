#include "analysis/Gate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "analysis/ImpulseOnset.h"
#include "analysis/ResponseErrors.h"
#include "signal/Frames.h"
#include "signal/NumberFormat.h"

namespace {
// sin^2 (pi/2 * x) on 0 ... 1: the rising half of a Hann window.
double HalfHann(double x) {
  const double s = std::sin(std::numbers::pi / 2 * std::clamp(x, 0.0, 1.0));
  return s * s;
}

std::string Ms(double Value) {
  return FloatToStrGeneral(Value, 6) + " ms";
}

// What every gate needs, wherever its times count from.
void CheckTimes(const TGate& Gate) {
  for (const double value : {Gate.StartMs, Gate.LengthMs, Gate.FadeInMs, Gate.FadeOutMs})
    if (!std::isfinite(value))
      throw EResponseSettingsError("The gate's times must be numbers of milliseconds.");
  if (Gate.LengthMs <= 0)
    throw EResponseSettingsError("A gate of " + Ms(Gate.LengthMs) +
                                 " passes nothing: give it a length above 0 ms.");
  if (std::abs(Gate.StartMs) > kLongestGateMs || Gate.StartMs + Gate.LengthMs > kLongestGateMs)
    throw EResponseSettingsError("The gate ends " + Ms(Gate.StartMs + Gate.LengthMs) +
                                 " after its origin, past any response (at most " +
                                 FloatToStrGeneral(kLongestGateMs, 10) +
                                 " ms): give a shorter start or length.");
  if (Gate.FadeInMs < 0 || Gate.FadeOutMs < 0)
    throw EResponseSettingsError("The gate's fades must be 0 ms or longer.");
  if (Gate.FadeInMs + Gate.FadeOutMs > Gate.LengthMs)
    throw EResponseSettingsError("The gate's fades (" + Ms(Gate.FadeInMs) + " and " +
                                 Ms(Gate.FadeOutMs) + ") are longer than the gate (" +
                                 Ms(Gate.LengthMs) + "): shorten them or lengthen the gate.");
}
} // namespace

void CheckGate(const TGate& Gate) {
  if (std::isfinite(Gate.StartMs) && Gate.Origin == TGateOrigin::goFirstSample && Gate.StartMs < 0)
    throw EResponseSettingsError("The gate starts " + Ms(-Gate.StartMs) +
                                 " before the response: give a start of 0 ms or later.");
  if (std::isfinite(Gate.StartMs) && Gate.StartMs < -kLongestGateMs)
    throw EResponseSettingsError("The gate starts " + Ms(-Gate.StartMs) +
                                 " before the arrival: give a start of " + Ms(-kLongestGateMs) +
                                 " or later.");
  CheckTimes(Gate);
}

TGate PlacedGate(const TGate& Gate, std::span<const float> Response, double Rate) {
  CheckGate(Gate);
  if (Gate.Origin == TGateOrigin::goFirstSample) return Gate;
  const double arrivalMs = 1000.0 * static_cast<double>(ImpulseOnset(Response)) / Rate;
  TGate placed = Gate;
  placed.Origin = TGateOrigin::goFirstSample;
  placed.StartMs = arrivalMs + Gate.StartMs;
  return placed;
}

double GateLowestFrequency(const TGate& Gate) {
  return 1000 / Gate.LengthMs;
}

double GateWeight(const TGate& Gate, double Seconds) {
  const double start = Gate.StartMs / 1000, end = (Gate.StartMs + Gate.LengthMs) / 1000;
  const double fadeIn = Gate.FadeInMs / 1000, fadeOut = Gate.FadeOutMs / 1000;
  const double rise =
      fadeIn > 0 ? HalfHann((Seconds - start) / fadeIn) : (Seconds >= start ? 1.0 : 0.0);
  const double fall =
      fadeOut > 0 ? HalfHann((end - Seconds) / fadeOut) : (Seconds < end ? 1.0 : 0.0);
  return rise * fall;
}

TDoubleArray GatedResponse(std::span<const double> Response, double Rate, const TGate& Gate) {
  // Placed from the arrival, a gate may open before the first sample: the
  // response is silent there.
  CheckTimes(Gate);
  const auto length = static_cast<TFrame>(Response.size());
  // Loop bounds one sample wide of the edges; GateWeight decides each sample.
  // Positions are compared as doubles before they become sample numbers, so
  // no gate time can overflow a frame count.
  const double firstSample = std::max(0.0, std::floor(Gate.StartMs / 1000 * Rate));
  if (firstSample >= static_cast<double>(length))
    throw EResponseInputError("The gate starts at " + Ms(Gate.StartMs) + ", after the response's " +
                              Ms(1000.0 * static_cast<double>(length) / Rate) +
                              ": start it earlier.");
  const auto first = static_cast<TFrame>(firstSample);
  const double end = std::floor((Gate.StartMs + Gate.LengthMs) / 1000 * Rate) + 1;
  const TFrame stop = end < static_cast<double>(length) ? static_cast<TFrame>(end) : length;
  TDoubleArray gated(static_cast<std::size_t>(stop), 0.0);
  for (TFrame n = first; n < stop; ++n)
    gated[n] = Response[n] * GateWeight(Gate, static_cast<double>(n) / Rate);
  return gated;
}
