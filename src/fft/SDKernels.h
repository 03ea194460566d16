#pragma once
// Routine sets of the mixed-precision real FFT: the forward computes and
// stores every stage in 64 bits; the inverse computes in 64 bits, reads the
// 64-bit spectrum in its first stage and stores 32-bit values from then on.
#include "fft/KernelPlans.h"
#include "fft/KernelSet.h"

using TSDKernels = TKernelSet<TSDPlan, double>;
using TSDRoutines = TKernelRoutines<TSDKernels>;

#if defined(__x86_64__)
template <>
const TSDKernels& Sse2Kernels<TSDKernels>();
template <>
const TSDKernels& Avx2Kernels<TSDKernels>();
template <>
const TSDKernels& Avx512Kernels<TSDKernels>();
#endif
