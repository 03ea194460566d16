// The single-precision kernels on 8-lane AVX2 vectors; lengths too short for
// their tiles use the SSE2 set, those below 2^12 tiles of 32 rows (measured
// faster there). Compiled with -mavx2 and called only when the
// processor has AVX2.
#include "fft/Avx2Lanes.h"
#include "fft/SingleKernels.h"
#include "fft/VectorTransform.h"

template <>
const TSingleKernels& Avx2Kernels<TSingleKernels>() {
  static const auto kernels =
      VectorKernelSet<TSingleKernels, TLanes<TFloat8>, 12>("avx2", &Sse2Kernels<TSingleKernels>());
  return kernels;
}
