#include "analysis/RoomAverage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {
TRoomFigure Deviation(double T, int32_t N, const TOctaveBand& Band, double Factor, double Term) {
  const double b = NoiseBandwidthHz(Band);
  if (b <= 0) return TRoomFigure::None("the broadband response has no bandwidth");
  if (N < 1 || !(T > 0)) return TRoomFigure::None("no decay time to average");
  return TRoomFigure::Of(Factor * T *
                         std::sqrt((1 + Term / kIntegratedImpulseAverages) / (N * b * T)));
}

// The figures of a band that are averaged, with their names for the notes.
struct TFigureSlot {
  const char* Name;
  TRoomFigure TBandFigures::*Figure;
};
constexpr TFigureSlot kSlots[] = {
    {"EDT", &TBandFigures::Edt}, {"T20", &TBandFigures::T20}, {"T30", &TBandFigures::T30},
    {"C50", &TBandFigures::C50}, {"C80", &TBandFigures::C80}, {"D50", &TBandFigures::D50},
    {"Ts", &TBandFigures::Ts},   {"PNR", &TBandFigures::Pnr}, {"INR", &TBandFigures::Inr},
};

// The mean of the values present, or why there is none; Count how many.
TRoomFigure Mean(const std::vector<const TRoomFigure*>& Figures, int32_t& Count) {
  double sum = 0;
  Count = 0;
  for (const TRoomFigure* f : Figures)
    if (f && f->Value) {
      sum += *f->Value;
      ++Count;
    }
  if (Count == 0) return TRoomFigure::None("none of the responses has it");
  return TRoomFigure::Of(sum / Count);
}

const TBandFigures* BandOf(const TRoomAnalysis& Analysis, const std::string& Label) {
  for (const TBandFigures& b : Analysis.Bands)
    if (b.Band.Label == Label) return &b;
  return nullptr;
}

} // namespace

TRoomFigure T20StandardDeviation(double T20, int32_t N, const TOctaveBand& Band) {
  return Deviation(T20, N, Band, 0.88, 1.90);
}

TRoomFigure T30StandardDeviation(double T30, int32_t N, const TOctaveBand& Band) {
  return Deviation(T30, N, Band, 0.55, 1.52);
}

namespace {
TAveragedBand AverageBand(const TOctaveBand& Band, std::span<const TRoomAnalysis* const> Analyses) {
  std::vector<const TBandFigures*> bands;
  for (const TRoomAnalysis* a : Analyses)
    if (const TBandFigures* b = BandOf(*a, Band.Label)) bands.push_back(b);
  TAveragedBand average;
  average.Mean.Band = Band;
  average.Count = static_cast<int32_t>(bands.size());
  const auto slotMean = [&](TRoomFigure TBandFigures::*Figure, int32_t& Count) {
    std::vector<const TRoomFigure*> figures;
    for (const TBandFigures* b : bands)
      figures.push_back(&(b->*Figure));
    return Mean(figures, Count);
  };
  int32_t t20Count = 0, t30Count = 0;
  // The figures fewer responses have, grouped by how many have them.
  std::map<int32_t, std::vector<std::string>> partial;
  for (const TFigureSlot& slot : kSlots) {
    int32_t count = 0;
    average.Mean.*slot.Figure = slotMean(slot.Figure, count);
    if (slot.Figure == &TBandFigures::T20) t20Count = count;
    if (slot.Figure == &TBandFigures::T30) t30Count = count;
    if (count > 0 && count < average.Count) partial[count].push_back(slot.Name);
  }
  for (const auto& [count, names] : partial) {
    std::string list;
    for (const std::string& name : names)
      list += (list.empty() ? "" : ", ") + name;
    average.Mean.Warnings.push_back(list + ": the mean of the " + std::to_string(count) + " of " +
                                    std::to_string(average.Count) + " responses that have " +
                                    (names.size() == 1 ? "it" : "them"));
  }
  std::vector<const TRoomFigure*> g;
  for (const TBandFigures* b : bands)
    g.push_back(b->G ? &*b->G : nullptr);
  int32_t gCount = 0;
  if (TRoomFigure mean = Mean(g, gCount); gCount > 0) average.Mean.G = mean;
  const TRoomFigure& t20 = average.Mean.T20;
  const TRoomFigure& t30 = average.Mean.T30;
  average.T20Sd = t20.Value ? T20StandardDeviation(*t20.Value, t20Count, Band) : t20;
  average.T30Sd = t30.Value ? T30StandardDeviation(*t30.Value, t30Count, Band) : t30;
  return average;
}
} // namespace

double NoiseBandwidthHz(const TOctaveBand& Band) {
  if (Band.Fraction == 1) return 0.71 * Band.CenterHz;
  if (Band.Fraction == 3) return 0.23 * Band.CenterHz;
  return 0;
}

TRoomAverage AverageRoomAnalyses(std::span<const TRoomAnalysis* const> Analyses) {
  TRoomAverage average;
  average.Count = static_cast<int32_t>(Analyses.size());
  std::vector<TOctaveBand> bands;
  for (const TRoomAnalysis* a : Analyses)
    for (const TBandFigures& b : a->Bands) {
      bool known = false;
      for (const TOctaveBand& k : bands)
        known = known || k.Label == b.Band.Label;
      if (!known) bands.push_back(b.Band);
    }
  // Responses of other rates or lengths may add bands at either end.
  std::stable_sort(bands.begin(), bands.end(), [](const TOctaveBand& A, const TOctaveBand& B) {
    return A.Broadband() != B.Broadband() ? A.Broadband() : A.CenterHz < B.CenterHz;
  });
  for (const TOctaveBand& band : bands)
    average.Bands.push_back(AverageBand(band, Analyses));
  return average;
}
