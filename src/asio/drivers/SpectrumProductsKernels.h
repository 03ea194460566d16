#pragma once
// The vector forms of one pass of AddSpectrumProducts: bins [From, To) of
// Sum += X * H, the pairs (Re, -Im) at k and Half + k. Each computes every
// bin with the same operations (products and sums, no fused multiply-add),
// so all give the same bits.
#include "signal/Frames.h"

// SSE2 on x86-64 (its baseline), plain elsewhere.
void AddProductsBaseline(float* Sum, const float* X, const float* H, TFrame Half, TFrame From,
                         TFrame To);
#if defined(__x86_64__)
// Call only where the processor has AVX2.
void AddProductsAvx2(float* Sum, const float* X, const float* H, TFrame Half, TFrame From,
                     TFrame To);
#endif
