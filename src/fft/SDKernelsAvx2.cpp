// The mixed-precision kernels on 4-lane AVX2 vectors; lengths too short for their tiles use the
// SSE2 set. Compiled with -mavx2 and called only when the processor has AVX2.
#include "fft/Avx2Lanes.h"
#include "fft/SDKernels.h"
#include "fft/VectorTransform.h"

template <>
const TSDKernels& Avx2Kernels<TSDKernels>() {
  static const auto kernels =
      VectorKernelSet<TSDKernels, TLanes<TDouble4, TFloat4, TWidened<TDouble4>>>(
          "avx2", &Sse2Kernels<TSDKernels>());
  return kernels;
}
