#include "analysis/FigureValidity.h"

#include <cstdio>
#include <utility>

#include "analysis/RoomFigures.h"

std::optional<std::string> InrShortfall(const TDecayRange& Range, double InrDb) {
  if (InrDb >= Range.MinInrDb) return std::nullopt;
  char text[96];
  std::snprintf(text, sizeof text, "INR %.1f dB, below the %.0f dB %s needs", InrDb, Range.MinInrDb,
                Range.Name);
  return text;
}

std::optional<std::string> EarlyEnergyInrShortfall(double InrDb) {
  if (InrDb >= kEarlyEnergyMinInrDb) return std::nullopt;
  char text[96];
  std::snprintf(text, sizeof text, "INR %.1f dB, below the %.0f dB the early-energy figures need",
                InrDb, kEarlyEnergyMinInrDb);
  return text;
}

double CurvaturePct(double T20S, double T30S) {
  return 100 * (T30S / T20S - 1);
}

std::optional<std::string> CurvatureWarning(double CurvaturePct) {
  if (!(CurvaturePct > kMaxCurvaturePct)) return std::nullopt;
  char text[192];
  std::snprintf(text, sizeof text,
                "the decay is curved: T30 is %.0f %% longer than T20 (more than %.0f %%), so no "
                "single decay time describes it (two slopes, a coupled space?)",
                CurvaturePct, kMaxCurvaturePct);
  return text;
}

std::optional<std::string> FilterRingWarning(double RingS, double BandwidthHz, double DecayS) {
  const double product = BandwidthHz * DecayS;
  if (!(product < kMinBandwidthDecayProduct)) return std::nullopt;
  char text[256];
  std::snprintf(text, sizeof text,
                "the band filter rings for %.2f s, %s the decay (%.2f s; B\u00b7T %.1f, below "
                "%.0f): its EDT and early-energy figures show the filter as much as the room",
                RingS, RingS > DecayS ? "longer than" : "against", DecayS, product,
                kMinBandwidthDecayProduct);
  return text;
}

std::vector<std::string> BandWarnings(const TBandFigures& Figures,
                                      const std::vector<std::string>& Flags) {
  const std::pair<const char*, const TRoomFigure*> named[] = {
      {"EDT", &Figures.Edt}, {"T20", &Figures.T20}, {"T30", &Figures.T30},
      {"C50", &Figures.C50}, {"C80", &Figures.C80}, {"D50", &Figures.D50},
      {"Ts", &Figures.Ts},   {"PNR", &Figures.Pnr}, {"INR", &Figures.Inr},
  };
  // Reasons in the order their first figure comes, each with its figures.
  std::vector<std::pair<std::string, std::string>> reasons;
  for (const auto& [name, figure] : named) {
    if (figure->Value) continue;
    auto found = reasons.begin();
    while (found != reasons.end() && found->first != figure->Missing)
      ++found;
    if (found == reasons.end())
      reasons.emplace_back(figure->Missing, name);
    else
      found->second += std::string(", ") + name;
  }
  std::vector<std::string> warnings = Flags;
  for (const auto& [reason, names] : reasons)
    warnings.push_back(names + ": " + reason);
  return warnings;
}
