#pragma once
// The excitation as the window's type and size boxes build it.
#include <cstdint>
#include <string>

#include "signal/Domain.h"

// The window's "Type:" list, in its order.
enum class TExcitationType : uint8_t {
  etLogSweep,
  etLinearSweep,
  etMLSNoise,
  etRandomNoise,
  etFile
};

// Sweeps, "MLS Noise" and "Random Noise": SweepTime holds Size samples on
// channel 0; the sweeps run from 20 Hz (the fraction 20 / SampleRate, as a
// 32-bit float) to half the rate. The noises draw from the shared random
// generator, so generate after the host has created its buffers (which
// re-seeds it). "File": the first channel of FileName, whose rate is ignored;
// a name that names no existing file gives a unit impulse of 64 samples.
// Throws the reader's error; the excitation is then undefined.
void GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, uint32_t Size,
                        const std::string& FileName, double SampleRate);
