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

void UnwrapByGroupDelay(std::span<double> Phase, std::span<const double> Hz,
                        std::span<const double> GroupDelaySeconds) {
  for (std::size_t i = 1; i < Phase.size(); ++i) {
    const double meanDelay = (GroupDelaySeconds[i - 1] + GroupDelaySeconds[i]) / 2;
    const double predicted = Phase[i - 1] - 2 * std::numbers::pi * (Hz[i] - Hz[i - 1]) * meanDelay;
    Phase[i] = NearestTurn(Phase[i], predicted);
  }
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
