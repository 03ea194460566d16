#include "asio/ProcessorFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

TProcessorFeatures QueryProcessorFeatures() {
  TProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) features.SSE = (d >> 25) & 1u;
  const unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
  if (highest > 0x80000000u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
    features.ThreeDNow = (d >> 31) & 1u;
#endif
  return features;
}
