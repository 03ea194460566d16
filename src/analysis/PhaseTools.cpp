#include "analysis/PhaseTools.h"

#include <cmath>
#include <numbers>

double WrapPhase(double Radians) {
  constexpr double turn = 2 * std::numbers::pi;
  const double wrapped = Radians - turn * std::floor(Radians / turn + 0.5);
  return wrapped <= -std::numbers::pi ? wrapped + turn : wrapped;
}

double NearestTurn(double Radians, double Reference) {
  return Reference + WrapPhase(Radians - Reference);
}

double PhaseByGroupDelay(double PreviousPhase, double PreviousHz, double PreviousDelay, double Hz,
                         double Delay) {
  return PreviousPhase - 2 * std::numbers::pi * (Hz - PreviousHz) * (PreviousDelay + Delay) / 2;
}

void UnwrapByGroupDelay(std::span<double> Phase, std::span<const double> Hz,
                        std::span<const double> GroupDelaySeconds) {
  for (std::size_t i = 1; i < Phase.size(); ++i)
    Phase[i] =
        NearestTurn(Phase[i], PhaseByGroupDelay(Phase[i - 1], Hz[i - 1], GroupDelaySeconds[i - 1],
                                                Hz[i], GroupDelaySeconds[i]));
}

TFrame PeakSample(std::span<const double> Response) {
  TFrame peak = 0;
  double largest = -1;
  for (std::size_t n = 0; n < Response.size(); ++n)
    if (std::abs(Response[n]) > largest) {
      largest = std::abs(Response[n]);
      peak = static_cast<TFrame>(n);
    }
  return peak;
}
