#pragma once
// A signal source the host can pre-fill its arrays from (bpfCustom). The
// host calls FillBlock on the audio thread, so descendants must not allocate
// there; the setters belong to the window thread (the host keeps both values
// equal to its own while it holds the generator).
#include <cstdint>

#include "signal/SampleArrays.h"

class TASIOGenerator {
public:
  virtual ~TASIOGenerator() = default;

  double SampleRate() const { return FSampleRate; }
  void SetSampleRate(double Value) { FSampleRate = Value; }
  uint32_t BlockSize() const { return FBlockSize; }
  void SetBlockSize(uint32_t Value) { FBlockSize = Value; }

  // Writes BlockSize samples into every array (never more than an array
  // holds); the base writes zeros. IsOutput tells which arrays they are.
  virtual void FillBlock(TArrayOfSingleArray& Buffers, bool IsOutput);

private:
  double FSampleRate = 44100.0;
  uint32_t FBlockSize = 2048;
};
