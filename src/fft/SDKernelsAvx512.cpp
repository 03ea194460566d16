// The mixed-precision kernels on 8-lane AVX-512 vectors; lengths too short for their tiles use the
// AVX2 set. Compiled for AVX-512 and called only when the processor has it.
#include "fft/Avx512Lanes.h"
#include "fft/SDKernels.h"
#include "fft/VectorTransform.h"

template <>
const TSDKernels& Avx512Kernels<TSDKernels>() {
  static const auto kernels =
      VectorKernelSet<TSDKernels, TLanes<TDouble8, TFloat8, TWidened<TDouble8>>>(
          "avx512", &Avx2Kernels<TSDKernels>());
  return kernels;
}
