#pragma once
// The values the frequency views draw, per bin of a packed real spectrum
// (bins 0 ... H: real parts at 0 ... H, imaginary parts of bins 1 ... H - 1 at
// H + 1 ... 2H - 1; bins 0 and H have none). Phases are in degrees, -180 ... 180.
// Any thread; no state.
#include <cstdint>
#include <vector>

// A packed spectrum of 2 x Half values.
struct TPackedSpectrum {
  const double* Values = nullptr;
  uint32_t Half = 0;

  double Real(uint32_t Bin) const { return Values[Bin]; }
  double Imaginary(uint32_t Bin) const { return Bin >= 1 && Bin < Half ? Values[Half + Bin] : 0.0; }
  double Phase(uint32_t Bin) const;
};

// P moved by whole turns to within half a turn of Reference.
double UnwrapPhase(double P, double Reference);

// Values of bins First ... Last - 1 into Out (resized), as the complete
// renderer draws them: mode 0 the phase, 1 the unwrapped phase, 2 the phase
// step from bin to bin.
void CompletePhaseValues(const TPackedSpectrum& Spectrum, uint8_t PhaseMode, uint32_t First,
                         uint32_t Last, std::vector<double>& Out);
// The group-delay view of the complete renderer: the phase step to each bin,
// folded into 0 ... 360.
void CompleteGroupDelayValues(const TPackedSpectrum& Spectrum, uint32_t First, uint32_t Last,
                              std::vector<double>& Out);
// Values of bins First ... Last - 1 as the fast renderer draws them: mode 0
// the phase, 1 the phase unwrapped from bin 0 on, 2 (and the group delay)
// the phase step, 0 at First.
void FastPhaseValues(const TPackedSpectrum& Spectrum, uint8_t PhaseMode, uint32_t First,
                     uint32_t Last, std::vector<double>& Out);
