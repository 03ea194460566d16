#pragma once
// Power at chosen frequencies from the bins of one transform, as the decay
// pictures read their slices and frames: linearly between the two bins
// around a frequency, or, with smoothing, the mean power over the band
// around it (Smoothing.h) wherever that band is wider than a bin. Any
// thread; a call allocates only its running sums.
#include <cstdint>
#include <span>

#include "analysis/Smoothing.h"

// |X_k|^2 for k = 0 ... N/2 of a packed spectrum of length N (FFTReal.h's
// layout); Power holds N/2 + 1 entries.
void PackedPower(std::span<const double> Packed, std::span<double> Power);

// Power[k] is at k * BinWidth Hz; Frequencies lie within 0 ... the last bin.
void PowerAtFrequencies(std::span<const double> Power, double BinWidth, const TSmoothing& Smoothing,
                        std::span<const double> Frequencies, std::span<double> Result);

// 10 lg Power, -400 dB for none (as the response's levels).
double PowerToDB(double Power);
