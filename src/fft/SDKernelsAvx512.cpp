// The mixed-precision kernels on AVX-512: 8 double lanes, and 8 float lanes
// for the inverse's 32-bit stages; lengths too short for their tiles use the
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
