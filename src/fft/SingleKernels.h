#pragma once
// Routine sets of the single-precision real FFT. Every set computes the same
// stages with the same operations in the same precision, so all give
// bit-identical results; they differ only in vector width and in the order in
// which blocks are visited. The best set for the processor is chosen once.
#include <cstdint>
#include <vector>

// What a bound routine needs of its object; valid while the length is kept.
struct TSinglePlan {
  int32_t Length;
  int32_t Order;
  const int32_t* BitReversal;
  const float* Cosines;
  float* Work; // Length entries
};

using TSingleForward = void (*)(const TSinglePlan& Plan, float* Frequency, const float* Time);
using TSingleInverse = void (*)(const TSinglePlan& Plan, float* Time, const float* Frequency);

struct TSingleKernels {
  const char* Name;
  int32_t MinOrder;               // shorter transforms use Fallback
  const TSingleKernels* Fallback; // nullptr for the plain set, which takes every order
  TSingleForward ForwardOddOrder;
  TSingleForward ForwardEvenOrder;
  TSingleInverse Inverse;
};

struct TSingleRoutines {
  TSingleForward Forward;
  TSingleInverse Inverse;
};

const TSingleKernels& PlainSingleKernels();
#if defined(__x86_64__)
const TSingleKernels& Sse2SingleKernels();
const TSingleKernels& Avx2SingleKernels(); // call only where the processor has AVX2
#endif

// The sets this processor can run, plain first.
std::vector<const TSingleKernels*> SupportedSingleKernels();

// The fastest supported set, chosen from processor features on first call.
const TSingleKernels& BestSingleKernels();

// The pair for a transform of 2^Order points: the 1-, 2-, 4- or 8-point
// routines, or the general routine of Kernels (or of its fallback, for an
// order it does not take) for the order's parity.
TSingleRoutines BindSingleRoutines(int32_t Order, const TSingleKernels& Kernels);
