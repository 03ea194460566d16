// The single-precision kernels on 4-lane SSE2 vectors (every x86-64 has them).
#include "fft/SingleKernels.h"
#include "fft/Sse2Lanes.h"
#include "fft/VectorTransform.h"

template <>
const TSingleKernels& Sse2Kernels<TSingleKernels>() {
  static const auto kernels =
      VectorKernelSet<TSingleKernels, TLanes<TFloat4>>("sse2", &PlainKernels<TSingleKernels>());
  return kernels;
}
