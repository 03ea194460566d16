#include "chart/SpectrumValues.h"

#include <cmath>
#include <numbers>

double TPackedSpectrum::Phase(uint32_t Bin) const {
  return std::atan2(Imaginary(Bin), Real(Bin)) * 180 / std::numbers::pi;
}

double UnwrapPhase(double P, double Reference) {
  if (!std::isfinite(P) || !std::isfinite(Reference)) return P;
  // Far apart, jump most of the way first so that the turn-by-turn steps
  // below stay few.
  if (std::fabs(P - Reference) > 360.0 * 64) P = Reference + std::remainder(P - Reference, 360.0);
  while (P - Reference > 180)
    P -= 360;
  while (P - Reference < -180)
    P += 360;
  return P;
}

namespace {
// The running phase carried over bins 0 ... Last, each unwrapped against the
// one before, starting from Start.
double CarriedPhase(const TPackedSpectrum& Spectrum, double Start, uint32_t Last) {
  double r = Start;
  for (uint32_t j = 0; j <= Last; ++j)
    r = UnwrapPhase(Spectrum.Phase(j), r);
  return r;
}

void PlainPhases(const TPackedSpectrum& Spectrum, uint32_t First, uint32_t Last,
                 std::vector<double>& Out) {
  for (uint32_t k = First; k < Last; ++k)
    Out[k - First] = Spectrum.Phase(k);
}

// From bin First + 1 on: the step from the running phase r to each bin's
// phase unwrapped against it; r follows.
void PhaseSteps(const TPackedSpectrum& Spectrum, double R, uint32_t First, uint32_t Last,
                std::vector<double>& Out) {
  for (uint32_t k = First + 1; k < Last; ++k) {
    const double u = UnwrapPhase(Spectrum.Phase(k), R);
    Out[k - First] = u - R;
    R = u;
  }
}
} // namespace

void CompletePhaseValues(const TPackedSpectrum& Spectrum, uint8_t PhaseMode, uint32_t First,
                         uint32_t Last, std::vector<double>& Out) {
  Out.resize(Last > First ? Last - First : 0);
  if (Out.empty()) return;
  if (PhaseMode == 0) {
    PlainPhases(Spectrum, First, Last, Out);
    return;
  }
  const double r = CarriedPhase(Spectrum, Spectrum.Phase(First), First);
  if (PhaseMode == 1) {
    Out[0] = r;
    for (uint32_t k = First + 1; k < Last; ++k)
      Out[k - First] = UnwrapPhase(Spectrum.Phase(k), Out[k - First - 1]);
    return;
  }
  Out[0] = 0;
  PhaseSteps(Spectrum, r, First, Last, Out);
}

void CompleteGroupDelayValues(const TPackedSpectrum& Spectrum, uint32_t First, uint32_t Last,
                              std::vector<double>& Out) {
  Out.resize(Last > First ? Last - First : 0);
  if (Out.empty()) return;
  double r = Spectrum.Phase(First);
  Out[0] = 0;
  for (uint32_t k = First + 1; k < Last; ++k) {
    double p = Spectrum.Phase(k);
    if (p - r > 180) p -= 360;
    if (p - r < -180) p += 360;
    double d = p - r;
    if (d < 0) d += 360;
    Out[k - First] = d;
    r = p;
  }
}

void FastPhaseValues(const TPackedSpectrum& Spectrum, uint8_t PhaseMode, uint32_t First,
                     uint32_t Last, std::vector<double>& Out) {
  Out.resize(Last > First ? Last - First : 0);
  if (Out.empty()) return;
  if (PhaseMode == 0) {
    PlainPhases(Spectrum, First, Last, Out);
    return;
  }
  double r = CarriedPhase(Spectrum, 0, First);
  if (PhaseMode == 1) {
    Out[0] = r;
    for (uint32_t k = First + 1; k < Last; ++k) {
      r = UnwrapPhase(Spectrum.Phase(k), r);
      Out[k - First] = r;
    }
    return;
  }
  Out[0] = 0;
  PhaseSteps(Spectrum, r, First, Last, Out);
}
