#pragma once
// The process-wide tables every real FFT object shares: the bit-reversal
// cache (entries for 2 ... 32768 made at start-up, others appended on first
// use) and one cosine table per sample precision. They only grow, and only
// under one lock that the length setters take; transforms read the tables
// without locking, which is safe because nothing a sized object refers to is
// ever moved or freed before shutdown.
#include <cstdint>
#include <mutex>
#include <vector>

#include "fft/BitReversedLUT.h"
#include "fft/CosineTable.h"
#include "fft/FFTConstants.h"

template <typename T>
struct TTransformTables {
  const TBitReversedLUT* BitReversal;
  const T* Cosines; // levels below the requested order; nullptr for order < 4
};

class TFFTTables {
public:
  // Built on first call; call once at start-up so that no transform object
  // pays for the start-up entries. Thread-safe.
  static TFFTTables& Instance();

  // For a length setter: finds or appends the bit-reversal table for Length
  // and grows the cosine table of T to Order. Takes the lock; never call it
  // from a transform or an audio callback.
  template <typename T>
  TTransformTables<T> Prepare(int32_t Length, int32_t Order);

  // Snapshots for diagnostics and tests (take the lock).
  std::vector<int32_t> CachedLengths();
  int32_t SingleCosineLevel();
  int32_t DoubleCosineLevel();
  std::vector<float> SingleCosines();
  std::vector<double> DoubleCosines();

private:
  TFFTTables();
  const TBitReversedLUT& FindOrAppend(int32_t Length);

  std::mutex FLock;
  std::vector<std::unique_ptr<TLUTListObject>> FCache;
  TCosineTable<float> FSingleCosines;
  TCosineTable<double> FDoubleCosines;
};

// Start-up: builds the shared tables before any FFT object exists.
inline void InitializeFFTTables() {
  TFFTTables::Instance();
}
