#include "measurement/OverlapPlan.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "analysis/HarmonicWindows.h"
#include "signal/NumberFormat.h"

namespace {
std::string SecondsText(TFrame Samples, double Rate) {
  return FloatToStrGeneral(std::round(Samples / Rate * 1000) / 1000, 6) + " s";
}
} // namespace

TOverlapPlan PlanOverlap(const TSweepParameters& Sweep, int32_t Outputs, TFrame Decay,
                         int HighestOrder) {
  if (Outputs < 1 || Decay < 1 || HighestOrder < 2 || HighestOrder > kHighestHarmonicOrder)
    throw std::invalid_argument("Overlapped sweeps need at least one output, a decay of at least "
                                "one sample and a harmonic order of 2 to 9.");
  const THarmonicWindow window = HarmonicWindow(Sweep, HighestOrder);
  const auto lead = static_cast<TFrame>(std::ceil(-window.Start)) + window.Before;
  TOverlapPlan plan;
  plan.Gap = Decay + lead;
  plan.Decay = Decay;
  plan.HighestOrder = HighestOrder;
  plan.SweepLength = Sweep.Length;
  plan.SampleRate = Sweep.SampleRate;
  if (plan.Gap >= Sweep.Length)
    throw std::invalid_argument(
        "The decay of " + SecondsText(Decay, Sweep.SampleRate) + " and harmonic " +
        std::to_string(HighestOrder) + "'s lead of " + SecondsText(lead, Sweep.SampleRate) +
        " need the sweeps " + SecondsText(plan.Gap, Sweep.SampleRate) +
        " apart, which is no shorter than the sweep (" +
        SecondsText(Sweep.Length, Sweep.SampleRate) +
        "): overlapping gains nothing. Shorten the decay (the maximum length less the sweep), "
        "choose a longer sweep or fewer harmonics, or measure the outputs one after another.");
  for (int32_t k = 0; k < Outputs; ++k)
    plan.Starts.push_back(k * plan.Gap);
  return plan;
}
