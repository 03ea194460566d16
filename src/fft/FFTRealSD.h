#pragma once
// The mixed-precision real FFT behind the spectrum views: 32-bit time blocks,
// 64-bit packed spectra (layout as TFFTRealSingle). The forward transform
// computes and stores every stage in 64 bits; the inverse reads the 64-bit
// spectrum in its first stage and stores 32-bit values from then on.
#include <memory>
#include <span>

#include "fft/FFTReal.h"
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
  struct TPlan {
    int32_t Length;
    int32_t Order;
    const int32_t* BitReversal;
    const double* Cosines;
    double* Work;      // forward: 64-bit stages
    float* SingleWork; // inverse: the same storage holding 32-bit stages
  };
  using TForward = void (*)(const TPlan& Plan, double* Frequency, const float* Time);
  using TInverse = void (*)(const TPlan& Plan, float* Time, const double* Frequency);
  static std::pair<TForward, TInverse> RoutinesFor(int32_t Order);

  // Raw storage, so that it may hold either precision.
  std::unique_ptr<std::byte[]> FBuffer;
  TPlan FPlan{};
  TForward FForward = nullptr;
  TInverse FInverse = nullptr;
};
