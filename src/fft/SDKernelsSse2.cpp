// The mixed-precision kernels on 2-lane SSE2 vectors (every x86-64 has them);
// there are no float lanes of two, so the inverse's 32-bit stages are held in
// double lanes, rounded.
#include "fft/SDKernels.h"
#include "fft/Sse2Lanes.h"
#include "fft/VectorTransform.h"

template <>
const TSDKernels& Sse2Kernels<TSDKernels>() {
  static const auto kernels =
      VectorKernelSet<TSDKernels, TLanes<TDouble2>>("sse2", &PlainKernels<TSDKernels>());
  return kernels;
}
