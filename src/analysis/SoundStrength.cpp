#include "analysis/SoundStrength.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/BandFilter.h"
#include "signal/NumberFormat.h"

namespace {
double Energy(std::span<const double> X) {
  double sum = 0;
  for (const double v : X)
    sum += v * v;
  return sum;
}

double Energy(std::span<const float> X) {
  double sum = 0;
  for (const float v : X)
    sum += double{v} * v;
  return sum;
}

// The direct sound alone: Response inside the window, faded, zero elsewhere.
std::vector<float> DirectSound(std::span<const float> Response, double Rate, TFrame Onset,
                               TFrame& First, TFrame& Last) {
  const auto size = static_cast<TFrame>(Response.size());
  First =
      std::max<TFrame>(0, Onset - static_cast<TFrame>(std::llround(kDirectSoundBeforeS * Rate)));
  Last =
      std::min<TFrame>(size, Onset + static_cast<TFrame>(std::llround(kDirectSoundAfterS * Rate)));
  const double fade = std::max(1.0, kDirectSoundFadeS * Rate);
  std::vector<float> direct(Response.size(), 0.0f);
  for (TFrame n = First; n < Last; ++n) {
    const double edge = static_cast<double>(std::min(n - First, Last - 1 - n));
    const double w = edge < fade ? 0.5 - 0.5 * std::cos(std::numbers::pi * (edge + 0.5) / fade) : 1;
    direct[static_cast<std::size_t>(n)] =
        static_cast<float>(Response[static_cast<std::size_t>(n)] * w);
  }
  return direct;
}

TRoomFigure Strength(double Total, double Direct, double DistanceM) {
  if (!(Direct > 0)) return TRoomFigure::None("the direct sound holds no energy");
  return TRoomFigure::Of(10 * std::log10(Total / Direct) - 20 * std::log10(DistanceM / 10));
}
} // namespace

void AddSoundStrength(TRoomAnalysis& Analysis, std::span<const float> Response, double DistanceM) {
  if (!(DistanceM >= kLeastSourceDistanceM))
    throw std::invalid_argument("The source-receiver distance must be at least " +
                                FloatToStrGeneral(kLeastSourceDistanceM, 3) +
                                " m: nearer, the direct sound and the first reflections cannot "
                                "be told apart.");
  const double rate = Analysis.Rate;
  TFrame first = 0, last = 0;
  const std::vector<float> direct = DirectSound(Response, rate, Analysis.Onset, first, last);
  const auto peak = std::max_element(Response.begin(), Response.end(),
                                     [](float a, float b) { return std::abs(a) < std::abs(b); });
  const TFrame at = peak - Response.begin();
  const std::string window =
      FloatToStrGeneral(1000 * (kDirectSoundBeforeS + kDirectSoundAfterS), 3) + " ms";
  const bool separated = !Response.empty() && at >= first && at < last;
  std::vector<double> band(Response.size()), bandDirect(Response.size());
  for (TBandFigures& figures : Analysis.Bands) {
    TRoomFigure g;
    if (!separated) {
      g = TRoomFigure::None("the direct sound cannot be separated: the response's peak lies "
                            "outside the " +
                            window + " around its onset");
    } else if (figures.Band.Broadband()) {
      g = Strength(Energy(Response), Energy(std::span<const float>(direct)), DistanceM);
    } else if (figures.Band.LowerHz * (kDirectSoundBeforeS + kDirectSoundAfterS) < 2) {
      g = TRoomFigure::None("the direct sound cannot be separated in this band: the " + window +
                            " around it holds under two periods of its lowest frequency");
    } else if (const auto filter = TBandFilter::Design(figures.Band, rate)) {
      filter->FilterReversed(Response, band);
      filter->FilterReversed(direct, bandDirect);
      g = Strength(Energy(band), Energy(bandDirect), DistanceM);
    } else {
      g = TRoomFigure::None("the band has no filter at this rate");
    }
    if (!g.Value) figures.Warnings.push_back("G: " + g.Missing);
    figures.G = g;
  }
}
