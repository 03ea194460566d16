#pragma once
// The levels of a stream of samples, 20 lg |x| dB re full scale of every
// sample but the silent ones, counted in thousandths of a decibel: a
// percentile of any number of samples in fixed memory (6.7 MB), within
// 0.001 dB of the sorted samples' one. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class TLevelHistogram {
public:
  TLevelHistogram();

  // Count samples at X[0], X[Stride], ...
  void Add(const float* X, std::size_t Count, std::size_t Stride);

  // The level below which Share (0 ... 1) of the counted ones lie, as
  // Percentile (PlotRanges.h) takes it of the sorted levels; 0 for none.
  double Percentile(double Share) const;
  // The highest level; 0 for none.
  double Peak() const;

private:
  std::vector<uint32_t> FCounts;
  uint64_t FTotal = 0;
};
