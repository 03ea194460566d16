#include "fft/VectorFeatures.h"

namespace {

TVectorFeatures Detect() {
  TVectorFeatures features;
#if defined(__x86_64__)
  // In case this runs before the libgcc constructor that does it. Its
  // answers include the system's consent (XCR0) to the wider registers.
  __builtin_cpu_init();
  features.Avx2 = __builtin_cpu_supports("avx2");
  features.Avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
#endif
  return features;
}

} // namespace

const TVectorFeatures& DetectedVectorFeatures() {
  static const TVectorFeatures features = Detect();
  return features;
}
