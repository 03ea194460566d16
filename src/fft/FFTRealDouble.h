#pragma once
// The real FFT in 64 bits throughout: time blocks, stages and spectra. For
// analysis whose results come from differences of nearby phases (group delay)
// or from logarithms taken back through a transform (the cepstrum), where the
// 32-bit stages of the other transforms leave too much noise. Packed layout
// as TFFTRealSingle: F[k] = Re X[k] for k = 0 ... N/2, F[N/2 + k] = -Im X[k]
// for k = 1 ... N/2 - 1. The inverse returns N times the signal.
//
// Threads: the constructor takes the shared tables' lock (it may allocate);
// transforms take no lock and do not allocate. One transform at a time per
// object.
#include <cstdint>
#include <span>

#include "signal/SampleArrays.h"

class TFFTRealDouble {
public:
  // Length: a power of two from 1 to 2^30; anything else throws
  // std::invalid_argument.
  explicit TFFTRealDouble(int32_t Length);

  int32_t FFTLength() const { return FLength; }

  // Blocks hold at least FFTLength entries and do not overlap.
  void ForwardTransform(std::span<double> FrequencyBlock, std::span<const double> TimeBlock);
  void InverseTransform(std::span<const double> FrequencyBlock, std::span<double> TimeBlock);

private:
  void CheckBlocks(std::size_t First, std::size_t Second) const;

  int32_t FLength;
  int32_t FOrder;
  const int32_t* FBitReversal = nullptr;
  const double* FCosines = nullptr;
  TDoubleArray FWork;
};
