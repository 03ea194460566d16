#include "analysis/ClassOneMask.h"

#include <cmath>
#include <limits>

namespace {
struct TMaskPoint {
  double X; // breakpoint, in bandwidths from the mid-band frequency
  double UpperDb, LowerDb;
};

constexpr double kNoLimit = -std::numeric_limits<double>::infinity();

// One side of the mask. At x = 1/2 (the band edge) both the inside and the
// outside limits apply to the same gain: -5.3 dB <= gain <= -1.2 dB.
constexpr TMaskPoint kMask[] = {
    {0, 0.4, -0.4},       {1.0 / 8, 0.4, -0.5},  {1.0 / 4, 0.4, -0.7},
    {3.0 / 8, 0.4, -1.4}, {1.0 / 2, -1.2, -5.3}, {1, -16.6, kNoLimit},
    {2, -40.5, kNoLimit}, {3, -60, kNoLimit},    {4, -70, kNoLimit},
};
} // namespace

bool MeetsClassOneMask(const TOctaveBand& Band, double Rate,
                       const std::function<std::complex<double>(double Hz)>& Gain) {
  const double reference = std::abs(Gain(Band.CenterHz));
  if (!(reference > 0)) return false;
  const double g = OctaveRatio();
  for (const TMaskPoint& point : kMask)
    for (const double side : {-1.0, 1.0}) {
      const double hz = Band.CenterHz * std::pow(g, side * point.X / Band.Fraction);
      if (hz >= Rate / 2) continue;
      const double db = 20 * std::log10(std::abs(Gain(hz)) / reference);
      if (!(db <= point.UpperDb && db >= point.LowerDb)) return false;
    }
  return true;
}
