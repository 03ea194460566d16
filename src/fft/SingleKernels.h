#pragma once
// Routine sets of the single-precision real FFT: every stage computed and
// stored in 32 bits.
#include "fft/KernelPlans.h"
#include "fft/KernelSet.h"

using TSingleKernels = TKernelSet<TSinglePlan, float>;
using TSingleRoutines = TKernelRoutines<TSingleKernels>;

#if defined(__x86_64__)
template <>
const TSingleKernels& Sse2Kernels<TSingleKernels>();
template <>
const TSingleKernels& Avx2Kernels<TSingleKernels>();
template <>
const TSingleKernels& Avx512Kernels<TSingleKernels>();
#endif
