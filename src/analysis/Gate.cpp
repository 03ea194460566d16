#include "analysis/Gate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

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
} // namespace

void CheckGate(const TGate& Gate) {
  for (const double value : {Gate.StartMs, Gate.LengthMs, Gate.FadeInMs, Gate.FadeOutMs})
    if (!std::isfinite(value))
      throw EResponseSettingsError("The gate's times must be numbers of milliseconds.");
  if (Gate.StartMs < 0)
    throw EResponseSettingsError("The gate starts " + Ms(-Gate.StartMs) +
                                 " before the response: give a start of 0 ms or later.");
  if (Gate.LengthMs <= 0)
    throw EResponseSettingsError("A gate of " + Ms(Gate.LengthMs) +
                                 " passes nothing: give it a length above 0 ms.");
  if (Gate.FadeInMs < 0 || Gate.FadeOutMs < 0)
    throw EResponseSettingsError("The gate's fades must be 0 ms or longer.");
  if (Gate.FadeInMs + Gate.FadeOutMs > Gate.LengthMs)
    throw EResponseSettingsError("The gate's fades (" + Ms(Gate.FadeInMs) + " and " +
                                 Ms(Gate.FadeOutMs) + ") are longer than the gate (" +
                                 Ms(Gate.LengthMs) + "): shorten them or lengthen the gate.");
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
  CheckGate(Gate);
  const auto length = static_cast<TFrame>(Response.size());
  // Loop bounds one sample wide of the edges; GateWeight decides each sample.
  const TFrame first =
      std::max<TFrame>(0, static_cast<TFrame>(std::floor(Gate.StartMs / 1000 * Rate)));
  if (first >= length)
    throw EResponseInputError("The gate starts at " + Ms(Gate.StartMs) + ", after the response's " +
                              Ms(1000.0 * static_cast<double>(length) / Rate) +
                              ": start it earlier.");
  const double end = (Gate.StartMs + Gate.LengthMs) / 1000 * Rate;
  const TFrame stop = std::min(length, static_cast<TFrame>(std::floor(end)) + 1);
  TDoubleArray gated(static_cast<std::size_t>(stop), 0.0);
  for (TFrame n = first; n < stop; ++n)
    gated[n] = Response[n] * GateWeight(Gate, static_cast<double>(n) / Rate);
  return gated;
}
