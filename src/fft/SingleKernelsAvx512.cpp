// The single-precision kernels on 16-lane AVX-512 vectors; lengths too short
// for their tiles use the AVX2 set. Compiled for AVX-512 and called only when
// the processor has it.
#include "fft/Avx512Lanes.h"
#include "fft/SingleKernels.h"
#include "fft/VectorTransform.h"

template <>
const TSingleKernels& Avx512Kernels<TSingleKernels>() {
  static const auto kernels =
      VectorKernelSet<TSingleKernels, TLanes<TFloat16>>("avx512", &Avx2Kernels<TSingleKernels>());
  return kernels;
}
