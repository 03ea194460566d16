#pragma once
// The synchronized swept sine (Novak et al. 2015): the log sweep of the
// generators, 20 Hz to half the rate, at a length for which f1 L is a whole
// number. Then harmonic h of the sweep, sin(h phi), is the sweep itself
// advanced by L ln h, with no phase left over, so the harmonic responses that
// the deconvolution separates keep their phase.
//
// GenerateLogSweep's phase is phi_i = 2 pi f1 (k^i - 1) / (k - 1), with f1 in
// cycles per sample and k the growth per sample; h phi_i = phi_(i + L ln h) -
// 2 pi (h - 1) f1 / (k - 1). The whole number is therefore f1 / (k - 1), the
// discrete form of f1 L (they differ by f1 / 2, well under a thousandth of a
// period at 44.1 kHz): k = 1 + f1 / m for a whole m, which fixes the length.
// Lengths come in steps of about ln(f2/f1) / f1 samples, 0.35 s (15447
// samples at 44.1 kHz, 17017 at 48 kHz, 37360 at 96 kHz); the shortest,
// f1 L = 1 (L = 50 ms), is 15450, 17020 and 37363 samples long.
#include "signal/Frames.h"
#include "signal/SweepParameters.h"

class TTimeDomainChannel;

// The synchronized length nearest to Size (at least one step).
TFrame SyncSweepLength(TFrame Size, double SampleRate, TSweepFractions Range = {});
// The shortest synchronized length of at least Minimum samples.
TFrame SyncSweepLengthAtLeast(TFrame Minimum, double SampleRate, TSweepFractions Range = {});
// The longest synchronized length of at most Maximum samples; 0 for none.
TFrame SyncSweepLengthAtMost(TFrame Maximum, double SampleRate, TSweepFractions Range = {});

// Range: the sweep's, its Start 0 standing for 20 Hz (the default sweep).

// The sweep that SyncSweepLength(Size, SampleRate) gives.
TSweepParameters SyncSweepParameters(TFrame Size, double SampleRate, TSweepFractions Range = {});

// Fills the whole channel (sized by the caller to a SyncSweepLength) with the
// synchronized sweep at SampleRate.
void GenerateSyncSweep(TTimeDomainChannel& Channel, double SampleRate, TSweepFractions Range = {});
