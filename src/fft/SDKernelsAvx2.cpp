// The mixed-precision kernels on AVX2: 4 double lanes, and 4 float lanes for
// the inverse's 32-bit stages; lengths too short for their tiles use the SSE2
// set, those below 2^12 tiles of 32 rows (measured faster there). Compiled
// with -mavx2 and called only when the processor has AVX2.
#include "fft/Avx2Lanes.h"
#include "fft/SDKernels.h"
#include "fft/VectorTransform.h"

template <>
const TSDKernels& Avx2Kernels<TSDKernels>() {
  static const auto kernels =
      VectorKernelSet<TSDKernels, TLanes<TDouble4, TFloat4, TWidened<TDouble4>>, 12>(
          "avx2", &Sse2Kernels<TSDKernels>());
  return kernels;
}
