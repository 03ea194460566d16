#pragma once
// The inner loop of the partitioned convolution: a sum of products of
// spectra in TFFTRealSingle's packed layout (Re X[k] at k, -Im X[k] at
// Length / 2 + k; DC and Nyquist real). Allocates nothing, takes no lock;
// any thread.
#include "signal/Frames.h"

// Sum += X[q] * H[q] for q = 0 ... Count - 1, bin by bin, each bin's terms
// added in the order of q. Length is a power of two of at least 2; no
// spectrum overlaps Sum.
void AddSpectrumProducts(float* Sum, const float* const* X, const float* const* H, TFrame Count,
                         TFrame Length);
