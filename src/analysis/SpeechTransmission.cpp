#include "analysis/SpeechTransmission.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/BandFilter.h"
#include "analysis/ImpulseOnset.h"
#include "analysis/LundebyNoise.h"
#include "analysis/ParallelFor.h"

namespace {
// |sum E[n] e^(-j 2 pi F n / Rate)| / sum E[n] at each modulation frequency,
// the phasors advanced by rotation (their drift over 10^7 steps in double
// precision stays far below 1e-6).
TStiModulationValues ModulationTransfer(std::span<const double> Energy, double Rate) {
  TStiModulationValues m{};
  double total = 0;
  for (const double e : Energy)
    total += e;
  if (!(total > 0)) return m;
  for (int32_t f = 0; f < kStiModulations; ++f) {
    const std::complex<double> step =
        std::polar(1.0, -2 * std::numbers::pi * kStiModulationHz[f] / Rate);
    std::complex<double> phasor = 1, sum = 0;
    for (const double e : Energy) {
      sum += e * phasor;
      phasor *= step;
    }
    m[f] = std::abs(sum) / total;
  }
  return m;
}

// The band's squared response from where its filter's reversed ringing
// of the onset begins to the end.
std::vector<double> BandEnergy(const TBandFilter& Filter, std::span<const float> Response,
                               TFrame Onset, TFrame Span) {
  // A DC offset is in no band, but the reversed filter would ring on its step
  // at the response's end through the lowest band: it is taken off first.
  double sum = 0;
  for (const float x : Response)
    sum += x;
  const auto offset = static_cast<float>(sum / static_cast<double>(Response.size()));
  const TFrame lead = std::max<TFrame>(0, Span - Onset);
  std::vector<float> padded(static_cast<std::size_t>(lead), 0.0f);
  padded.reserve(padded.size() + Response.size());
  for (const float x : Response)
    padded.push_back(x - offset);
  std::vector<double> energy(padded.size());
  Filter.FilterReversed(padded, energy);
  for (double& e : energy)
    e *= e;
  energy.erase(energy.begin(), energy.begin() + (Onset + lead - Span));
  return energy;
}

// The filter's own modulation transfer: its squared impulse response over
// the same span the bands keep before an onset.
TStiModulationValues FilterTransfer(const TBandFilter& Filter, TFrame Span, double Rate) {
  std::vector<float> impulse(static_cast<std::size_t>(Span + 1), 0.0f);
  impulse.back() = 1;
  std::vector<double> energy(impulse.size());
  Filter.FilterReversed(impulse, energy);
  for (double& e : energy)
    e *= e;
  return ModulationTransfer(energy, Rate);
}

// The share of a band's energy that its end may have cut off: the late
// decay (Lundeby's) continued past the end, against the energy there is.
// Beyond where the decay meets the noise the continued line lies below the
// noise, so a response that has decayed into its noise loses next to
// nothing. Infinity when the band shows no decay to continue.
double CutShare(std::span<const double> Energy, double Rate) {
  double total = 0;
  for (const double e : Energy)
    total += e;
  const TLundebyNoise noise =
      FindNoiseAndCrossing(Energy, Rate, kStiDecayIntervalS, kStiDecayIntervalS / 10);
  const double slope = noise.LateDecay.SlopeDbPerS;
  if (!noise.Decays || !(slope < 0) || !(total > 0)) return INFINITY;
  const double endS = static_cast<double>(Energy.size()) / Rate;
  // The line's energy per sample at the end, integrated to infinity.
  const double tail =
      std::pow(10.0, noise.LateDecay.LevelDb(endS) / 10) * Rate * 10 / (std::log(10.0) * -slope);
  return tail / total;
}

std::string RateText(double Rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", Rate);
  return text;
}
} // namespace

TSpeechTransmission AnalyzeSpeechTransmission(std::span<const float> Response, double Rate,
                                              const TStiLevels& Levels, int32_t Threads) {
  if (!(Rate >= kStiLowestRate))
    throw std::invalid_argument("The STI needs a sample rate of at least 22.5 kHz (its 8 kHz band "
                                "reaches 11.2 kHz); this response has " +
                                RateText(Rate) + " Hz: measure at 44.1 or 48 kHz.");
  TSpeechTransmission result;
  result.Rate = Rate;
  if (std::all_of(Response.begin(), Response.end(), [](float x) { return x == 0; }))
    throw std::runtime_error(
        "The response is silent (it holds nothing but zeros): it has no STI; measure again.");
  result.Onset = ImpulseOnset(Response);
  const double afterS =
      static_cast<double>(static_cast<TFrame>(Response.size()) - result.Onset) / Rate;
  const bool shortResponse = afterS < kStiShortestAfterOnsetS;
  std::vector<TBandFilter> filters;
  for (const int32_t index : kStiBandIndices) {
    std::optional<TBandFilter> filter = TBandFilter::Design(FractionalOctaveBand(1, index), Rate);
    if (!filter)
      throw std::invalid_argument("No class 1 filter for the " +
                                  FractionalOctaveBand(1, index).Label + " band at " +
                                  RateText(Rate) + " Hz: measure at 44.1 or 48 kHz.");
    filters.push_back(std::move(*filter));
  }
  TStiBandValues cut{};
  ParallelFor(kStiBands, Threads, [&](int64_t k) {
    const TBandFilter& filter = filters[static_cast<std::size_t>(k)];
    const auto span = static_cast<TFrame>(std::llround(filter.ImpulseEnergy().SpanS * Rate));
    const std::vector<double> energy = BandEnergy(filter, Response, result.Onset, span);
    if (shortResponse) cut[k] = CutShare(energy, Rate);
    const TStiModulationValues band = ModulationTransfer(energy, Rate);
    const TStiModulationValues own = FilterTransfer(filter, span, Rate);
    for (int32_t f = 0; f < kStiModulations; ++f)
      result.Measured[static_cast<std::size_t>(k)][f] = band[f] / own[f];
  });
  // A response shorter than the slowest modulation's period still has its
  // MTF when it has ended: zeros after its end add nothing to either sum.
  // One cut off while still decaying has lost energy that would have
  // smeared the modulations.
  if (shortResponse) {
    const auto worst = std::max_element(cut.begin(), cut.end());
    char text[400];
    if (*worst > kStiMostCutShare) {
      std::snprintf(text, sizeof text,
                    "The response is too short for the STI: it lasts %.3f s after its onset, "
                    "less than the %.1f s the slowest modulation (0.63 Hz) needs, and is cut off "
                    "while still decaying (in the %s Hz band); measure or keep a longer one.",
                    afterS, kStiShortestAfterOnsetS,
                    FractionalOctaveBand(1, kStiBandIndices[worst - cut.begin()]).Label.c_str());
      throw std::invalid_argument(text);
    }
    std::snprintf(text, sizeof text,
                  "The response lasts %.3f s after its onset, less than %.1f s, but has died "
                  "away (into its noise) in every band before its end: what the end may have "
                  "cut off is at most %.2g %% of a band's energy, so its MTF is that of the "
                  "whole response.",
                  afterS, kStiShortestAfterOnsetS, std::max(*worst, 0.0) * 100);
    result.Figures = StiFromModulation(result.Measured, Levels);
    result.Figures.Warnings.insert(result.Figures.Warnings.begin(), text);
    return result;
  }
  result.Figures = StiFromModulation(result.Measured, Levels);
  return result;
}
