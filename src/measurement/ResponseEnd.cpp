#include "measurement/ResponseEnd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "signal/LevelConversions.h"
#include "signal/SampleArrays.h"

namespace {
double MeanSquare(std::span<const float> Samples) {
  double sum = 0.0;
  for (float x : Samples)
    sum += static_cast<double>(x) * x;
  return Samples.empty() ? 0.0 : sum / static_cast<double>(Samples.size());
}

TFrame WindowLength(double SampleRate) {
  return std::max<TFrame>(1, static_cast<TFrame>(std::lround(kEndWindowSeconds * SampleRate)));
}
} // namespace

double PreStartNoiseEnergy(std::span<const float> Circular, TFrame Start, TFrame ExcitationLength) {
  const TFrame n = Length(Circular);
  const TFrame from = ExcitationLength / 20, to = ExcitationLength / 200;
  if (n == 0 || to < 1 || from <= to || from > n) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (TFrame lag = from; lag > to; --lag) {
    const TFrame at = ((Start - lag) % n + n) % n;
    const double x = Circular[static_cast<std::size_t>(at)];
    sum += x * x;
  }
  return sum / static_cast<double>(from - to);
}

double EndEnergy(std::span<const float> Response, TFrame End, double SampleRate) {
  End = std::clamp<TFrame>(End, 0, Length(Response));
  const TFrame start = std::max<TFrame>(0, End - WindowLength(SampleRate));
  return MeanSquare(
      Response.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(End - start)));
}

double DiedAwayEnergy(std::span<const float> Response, double NoiseEnergy) {
  float peak = 0.0f;
  for (float x : Response)
    peak = std::max(peak, std::fabs(x));
  const double floor = static_cast<double>(peak) * LevelFloorAmplitude();
  return std::max(NoiseEnergy, floor * floor) * std::pow(10.0, kFinishedMarginDb / 10.0);
}

TFrame KeptResponseLength(std::span<const float> Response, TFrame Shortest, double NoiseEnergy,
                          double SampleRate) {
  const TFrame longest = Length(Response);
  Shortest = std::clamp<TFrame>(Shortest, 0, longest);
  if (std::isnan(NoiseEnergy) || Shortest == longest) return Shortest;
  const double quiet = DiedAwayEnergy(Response, NoiseEnergy);
  if (EndEnergy(Response, Shortest, SampleRate) <= quiet) return Shortest;
  const TFrame window = WindowLength(SampleRate);
  for (TFrame end = Shortest + window; end < longest + window; end += window) {
    const TFrame at = std::min(end, longest);
    if (EndEnergy(Response, at, SampleRate) <= quiet) return std::min(longest, 2 * at);
  }
  return longest;
}
