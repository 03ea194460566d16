#pragma once
// The real FFT on 32-bit float blocks, every stage stored in 32 bits.
// Spectra use the packed layout: F[k] = Re X[k] for k = 0 ... N/2 and
// F[N/2 + k] = -Im X[k] for k = 1 ... N/2 - 1, with
// X[k] = sum x[n] e^(-2 pi i kn/N). The inverse returns N times the signal.
#include <span>

#include "fft/FFTReal.h"
#include "fft/SingleKernels.h"
#include "fft/WorkArea.h"
#include "signal/SampleArrays.h"

class TFFTRealSingle : public TFFTReal {
public:
  // 8192 points, rectangular window: the form a window owns.
  TFFTRealSingle();
  explicit TFFTRealSingle(int32_t Length);

  // Spectrum of the first FFTLength samples of TimeBlock (left unchanged).
  // Blocks hold at least FFTLength entries and do not overlap; the object's
  // work buffer is used, so one object runs one transform at a time. No
  // allocation, no lock: safe on a real-time thread.
  void ForwardTransform(std::span<float> FrequencyBlock, std::span<const float> TimeBlock);

  // FFTLength times the signal of FrequencyBlock (left unchanged).
  void InverseTransform(std::span<const float> FrequencyBlock, std::span<float> TimeBlock);

protected:
  void AdoptLength() override;

private:
  // The plan with its work area placed for a transform that reads Source.
  TSinglePlan PlanBeside(const float* Source) const;

  TWorkArea FWork; // FFTLength entries
  TSinglePlan FPlan{};
  TSingleRoutines FRoutines{};
};
