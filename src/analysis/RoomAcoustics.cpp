#include "analysis/RoomAcoustics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "analysis/BandFilter.h"
#include "analysis/ImpulseOnset.h"
#include "analysis/ParallelFor.h"

namespace {
struct TPlannedBand {
  TOctaveBand Band;
  std::optional<TBandFilter> Filter; // none for the broadband response
};

// The broadband response and the bands of Set a response of Length samples
// can hold; Left collects the labels of those it cannot.
std::vector<TPlannedBand> PlanBands(TBandSet Set, double Rate, TFrame Length,
                                    std::vector<std::string>* Left = nullptr) {
  std::vector<TPlannedBand> plan{{BroadbandBand(), std::nullopt}};
  for (const TOctaveBand& band : NominalBands(Set)) {
    std::optional<TBandFilter> filter = TBandFilter::Design(band, Rate);
    if (filter && 2 * filter->RingTimeS() * Rate <= static_cast<double>(Length))
      plan.push_back({band, std::move(filter)});
    else if (Left)
      Left->push_back(band.Label);
  }
  return plan;
}

std::string LeftOutWarning(const std::vector<std::string>& Labels) {
  std::string list;
  for (const std::string& label : Labels)
    list += (list.empty() ? "" : ", ") + label;
  return "bands left out (their filters need a higher sample rate or a longer response): " + list;
}

TBandFigures AnalyzeBand(const TPlannedBand& Planned, std::span<const float> Response, double Rate,
                         TFrame Onset, double CurveStepS) {
  TBandSignal signal;
  signal.Band = Planned.Band;
  signal.Rate = Rate;
  signal.CurveStepS = CurveStepS;
  if (!Planned.Filter) {
    std::vector<double> energy(Response.size());
    std::transform(Response.begin(), Response.end(), energy.begin(),
                   [](float x) { return static_cast<double>(x) * x; });
    signal.Energy = std::span<const double>(energy).subspan(static_cast<std::size_t>(Onset));
    TBandFigures figures = ComputeBandFigures(signal);
    figures.ZeroS = static_cast<double>(Onset) / Rate;
    return figures;
  }
  const TBandFilter& filter = *Planned.Filter;
  const TFilterEnergy spread = filter.ImpulseEnergy();
  const TFrame delay = std::llround(spread.DelayS * Rate);
  const TFrame span = std::llround(spread.SpanS * Rate);
  // The filter rings on before the response's first sample: zeros in front
  // hold what it spreads there of a sound that comes early.
  const TFrame lead = std::max<TFrame>(0, span - Onset);
  // A DC offset is no sound in any band, but the reversed filter would
  // start on its step at the response's end (and on the one to the zeros
  // in front) and ring through the lowest bands' decays: it is taken off
  // first. A response's own mean, its sum over its length, is far below
  // any band's content.
  double sum = 0;
  for (const float x : Response)
    sum += x;
  const auto offset = static_cast<float>(sum / static_cast<double>(Response.size()));
  std::vector<float> padded(static_cast<std::size_t>(lead), 0.0f);
  padded.reserve(static_cast<std::size_t>(lead) + Response.size());
  for (const float x : Response)
    padded.push_back(x - offset);
  Response = padded;
  std::vector<double> energy(Response.size());
  filter.FilterReversed(Response, energy);
  for (double& e : energy)
    e *= e;
  const auto length = static_cast<TFrame>(Response.size());
  const TFrame onset = Onset + lead, zero = onset - delay, first = onset - span;
  // The reversed run starts at the end: its last span samples are still settling.
  const TFrame end = std::clamp(length - span, zero + 1, length);
  signal.Energy = std::span<const double>(energy).subspan(static_cast<std::size_t>(first),
                                                          static_cast<std::size_t>(end - first));
  signal.Zero = zero - first;
  signal.FilterOrder = filter.Order();
  signal.FilterRingS = filter.RingTimeS();
  TBandFigures figures = ComputeBandFigures(signal);
  figures.ZeroS = static_cast<double>(zero - lead) / Rate;
  return figures;
}
// How far the response's last quarter lies below the quarter before it,
// in dB, when that is more than noise does: a response cut off while it
// still decays. Stationary noise keeps its level within a few standard
// deviations of a mean of n squared samples, sqrt(2 / n) of it.
std::optional<double> StillDecaying(std::span<const float> Response) {
  const std::size_t quarter = Response.size() / 4;
  if (quarter < 16) return std::nullopt;
  const auto meanSquare = [&](std::size_t From) {
    double sum = 0;
    for (std::size_t n = From; n < From + quarter; ++n)
      sum += static_cast<double>(Response[n]) * Response[n];
    return sum / static_cast<double>(quarter);
  };
  const double last = meanSquare(Response.size() - quarter),
               before = meanSquare(Response.size() - 2 * quarter);
  if (!(last > 0)) return std::nullopt;
  const double dropDb = 10 * std::log10(before / last);
  const double spreadDb = 10 * std::log10(1 + 5 * std::sqrt(2.0 / static_cast<double>(quarter)));
  return dropDb > std::max(1.0, spreadDb) ? std::optional<double>(dropDb) : std::nullopt;
}

// A response whose broadband decay shows no noise because it ends first:
// its bands' "noise only" is the response's shortness.
void ExplainTooShort(std::span<const float> Response, TRoomAnalysis& Analysis) {
  if (Analysis.Bands.empty() || Analysis.Bands.front().Inr.Value) return;
  const std::optional<double> drop = StillDecaying(Response);
  if (!drop) return;
  char text[224];
  std::snprintf(text, sizeof text,
                "the response is too short to show its decay: it ends still decaying (its last "
                "quarter %.1f dB below the one before), before it meets the noise; record or "
                "keep a longer one",
                *drop);
  for (TBandFigures& band : Analysis.Bands)
    ReplaceNoiseOnlyReason(band, "the response ends before its decay meets the noise (too short)");
  Analysis.Warnings.push_back(text);
}
} // namespace

std::vector<TOctaveBand> AnalysableBands(TBandSet Set, double Rate, TFrame Length) {
  std::vector<TOctaveBand> bands;
  for (const TPlannedBand& planned : PlanBands(Set, Rate, Length))
    bands.push_back(planned.Band);
  return bands;
}

TRoomAnalysis AnalyzeRoom(std::span<const float> Response, double Rate,
                          const TRoomAnalysisOptions& Options) {
  if (!(Rate > 0)) throw std::invalid_argument("The room analysis needs a positive sample rate.");
  TRoomAnalysis analysis;
  analysis.Rate = Rate;
  analysis.Length = static_cast<TFrame>(Response.size());
  // Digital silence after the response (padding) is no noise to measure.
  const auto last =
      std::find_if(Response.rbegin(), Response.rend(), [](float x) { return x != 0; });
  Response = Response.first(static_cast<std::size_t>(Response.rend() - last));
  analysis.Onset = ImpulseOnset(Response);
  std::vector<std::string> left;
  const std::vector<TPlannedBand> plan =
      PlanBands(Options.Bands, Rate, static_cast<TFrame>(Response.size()), &left);
  if (!left.empty()) analysis.Warnings.push_back(LeftOutWarning(left));

  analysis.Bands.resize(plan.size());
  if (Response.empty()) {
    analysis.Warnings.push_back("the response is silent: it holds nothing but zeros");
    for (std::size_t i = 0; i < plan.size(); ++i)
      analysis.Bands[i] = MissingBandFigures(plan[i].Band, "the response is silent");
    return analysis;
  }
  ParallelFor(static_cast<int64_t>(plan.size()), Options.Threads, [&](int64_t i) {
    analysis.Bands[static_cast<std::size_t>(i)] = AnalyzeBand(
        plan[static_cast<std::size_t>(i)], Response, Rate, analysis.Onset, Options.CurveStepS);
  });
  ExplainTooShort(Response, analysis);
  return analysis;
}
