#include "fft/SingleKernels.h"

#include "fft/RealFFTRoutines.h"

using namespace RealFFTRoutines;

namespace {

void Forward1Point(const TSinglePlan&, float* F, const float* x) {
  Forward1<float>(F, x);
}
void Forward2Point(const TSinglePlan&, float* F, const float* x) {
  Forward2<float>(F, x);
}
void Forward4Point(const TSinglePlan&, float* F, const float* x) {
  Forward4<float>(F, x);
}
void Forward8Point(const TSinglePlan& P, float* F, const float* x) {
  Forward8<float>(F, x, P.Work);
}
void Inverse1Point(const TSinglePlan&, float* x, const float* F) {
  Inverse1<float>(x, F);
}
void Inverse2Point(const TSinglePlan&, float* x, const float* F) {
  Inverse2<float>(x, F);
}
void Inverse4Point(const TSinglePlan&, float* x, const float* F) {
  Inverse4<float>(x, F);
}
void Inverse8Point(const TSinglePlan& P, float* x, const float* F) {
  Inverse8<float>(x, F, P.Work);
}

template <bool OddOrder>
void ForwardPlain(const TSinglePlan& P, float* F, const float* x) {
  ForwardGeneral<OddOrder, float>(F, x, P.Work, P.BitReversal, P.Cosines, P.Length, P.Order);
}

void InversePlain(const TSinglePlan& P, float* x, const float* F) {
  InverseGeneral<float>(x, F, P.Work, P.BitReversal, P.Cosines, P.Length, P.Order);
}

} // namespace

const TSingleKernels& PlainSingleKernels() {
  static const TSingleKernels kernels{
      "plain", 4, nullptr, ForwardPlain<true>, ForwardPlain<false>, InversePlain};
  return kernels;
}

std::vector<const TSingleKernels*> SupportedSingleKernels() {
  std::vector<const TSingleKernels*> sets{&PlainSingleKernels()};
#if defined(__x86_64__)
  sets.push_back(&Sse2SingleKernels());
  __builtin_cpu_init(); // in case this runs before the libgcc constructor that does it
  if (__builtin_cpu_supports("avx2")) sets.push_back(&Avx2SingleKernels());
#endif
  return sets;
}

const TSingleKernels& BestSingleKernels() {
  static const TSingleKernels& best = *SupportedSingleKernels().back();
  return best;
}

TSingleRoutines BindSingleRoutines(int32_t Order, const TSingleKernels& Kernels) {
  switch (Order) {
  case 0:
    return {Forward1Point, Inverse1Point};
  case 1:
    return {Forward2Point, Inverse2Point};
  case 2:
    return {Forward4Point, Inverse4Point};
  case 3:
    return {Forward8Point, Inverse8Point};
  default:
    break;
  }
  const TSingleKernels* set = &Kernels;
  while (Order < set->MinOrder && set->Fallback)
    set = set->Fallback;
  return {Order % 2 != 0 ? set->ForwardOddOrder : set->ForwardEvenOrder, set->Inverse};
}
