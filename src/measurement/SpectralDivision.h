#pragma once
// Building blocks of the deconvolution, kept apart so that they can be
// measured and tested on their own.
#include <cstddef>
#include <cstdint>
#include <span>

#include "signal/Frames.h"

// The transform length for an excitation of E and a recording of R samples:
// the smallest power of two that is at least 2 max(E, R). For a power-of-two
// excitation this is twice the excitation length times the smallest power of
// two that makes it reach the recording. Throws std::invalid_argument for
// E = 0, EMeasurementError (meRecordingTooLong) for a length beyond 2^30.
int32_t DeconvolutionLength(TFrame E, TFrame R);

// From this many bins (N/2) on, DivideSpectra shares the bins with a worker
// thread; below, starting one costs more than it saves.
inline constexpr std::size_t kSharedDivisionBins = std::size_t{1} << 18;

// Y := Y / X bin by bin, in place, on packed spectra of the same length (a
// power of two, at least 2). A bin whose |X|^2 is 0, or whose quotient does
// not fit a float, becomes 0, so no infinity or NaN reaches the result. The
// result does not depend on the processor's vector units nor on the threads.
// Threads: from kSharedDivisionBins bins on it starts a worker thread and
// waits for it (allocates); not for the audio thread.
void DivideSpectra(std::span<float> Y, std::span<const float> X);
