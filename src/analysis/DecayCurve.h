#pragma once
// The energy decay curve of one band: Schroeder's backward integral of the
// squared response, E(t) = integral from t to infinity of h^2, with the
// noise handled as Lundeby's crossing and Chu's subtraction allow: the mean
// noise energy is taken off every squared sample, the integral stops at the
// crossing, and beyond it the late decay line stands in for the response,
// adding p^2(t_c) * T_late / (6 ln 10) (the line's energy from the crossing
// on). Energies are in (full scale)^2 * seconds, times in seconds from the
// start of the energies handed in. Immutable once built; any thread.
#include <span>
#include <vector>

#include "analysis/LundebyNoise.h"
#include "signal/Frames.h"

class TDecayCurve {
public:
  // Energy: squared samples from the band's time zero to its end; Noise the
  // result of FindNoiseAndCrossing on the same samples (it must decay).
  TDecayCurve(std::span<const double> Energy, double Rate, const TLundebyNoise& Noise);

  double Rate() const { return FRate; }
  // Samples from time zero to the crossing; the curve has Crossing() + 1 points.
  TFrame Crossing() const { return static_cast<TFrame>(FRemaining.size()) - 1; }

  // The energy from sample Index on (noise taken off); past the crossing,
  // the late decay line's.
  double EnergyFrom(TFrame Index) const;
  double Total() const { return EnergyFrom(0); }
  // The late decay line's energy from the crossing on.
  double TailEnergy() const { return FTail; }
  // The first moment of the energy in time, integral of t (h^2 - noise) dt
  // from time zero, tail included: Ts = FirstMoment() / Total().
  double FirstMoment() const { return FFirstMoment; }

  // 10 lg(EnergyFrom(Index) / Total()); -infinity where noise subtraction
  // has left nothing.
  double LevelDb(TFrame Index) const;

private:
  double FRate = 0;
  std::vector<double> FRemaining; // EnergyFrom for 0 ... crossing
  double FTail = 0;
  double FTailRate = 0; // e-folding rate of the tail's energy, 1/s
  double FFirstMoment = 0;
};
