#pragma once
// The mixed-precision real FFT behind the spectrum views: 32-bit time blocks,
// 64-bit packed spectra (layout as TFFTRealSingle). The forward transform
// computes and stores every stage in 64 bits; the inverse reads the 64-bit
// spectrum in its first stage and stores 32-bit values from then on.
#include <span>

#include "fft/FFTReal.h"
#include "fft/SDKernels.h"
#include "fft/WorkArea.h"
#include "signal/SampleArrays.h"

class TFFTRealSD : public TFFTReal {
public:
  // 8192 points, rectangular window: the form a window owns.
  TFFTRealSD();
  explicit TFFTRealSD(int32_t Length);

  // Blocks hold at least FFTLength entries and do not overlap; one transform
  // at a time per object; no allocation, no lock.
  void ForwardTransform(std::span<double> FrequencyBlock, std::span<const float> TimeBlock);
  void InverseTransform(std::span<const double> FrequencyBlock, std::span<float> TimeBlock);

  // Magnitude[k] = 20 log10(|bin k| + 1e-20) for k = 0 ... N/2 (so -400 dB
  // for an empty bin); Magnitude holds at least N/2 + 1 entries.
  void SpectrumToMagnitudeDB(std::span<const double> Spectrum, std::span<double> Magnitude) const;

protected:
  void AdoptLength() override;

private:
  // The plan with its work area placed for a transform that reads Source.
  TSDPlan PlanBeside(const void* Source) const;

  TWorkArea FWork; // FFTLength doubles, or floats
  TSDPlan FPlan{};
  TSDRoutines FRoutines{};
};
