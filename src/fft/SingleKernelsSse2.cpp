// The single-precision kernels on 4-lane SSE2 vectors (every x86-64 has them).
#include "fft/Float4Lanes.h"
#include "fft/SingleVectorKernels.h"

namespace {
using TTransform = TVectorTransform<TFloat4>;
} // namespace

const TSingleKernels& Sse2SingleKernels() {
  static const TSingleKernels kernels{"sse2",
                                      TTransform::kMinOrder,
                                      &PlainSingleKernels(),
                                      TTransform::Forward,
                                      TTransform::Forward,
                                      TTransform::Inverse};
  return kernels;
}
