#pragma once
// A routine set of the real FFT for one spectrum precision, the choice among
// the sets, and how a transform length is bound to one. Every set of a
// precision computes the same stages with the same operations in the same
// precision, so all give bit-identical results; they differ only in vector
// width and in the order in which blocks are visited.
//
// Plan is what a bound routine needs of its object (valid while the length
// is kept); time blocks are always 32-bit, spectra are Spectrum.
#include <cstdint>
#include <vector>

#include "fft/PlainRoutines.h"
#include "fft/VectorChoice.h"
#include "fft/VectorFeatures.h"

template <typename Plan, typename Spectrum>
struct TKernelSet {
  using TPlan = Plan;
  using TSpectrum = Spectrum;
  using TForward = void (*)(const Plan&, Spectrum* Frequency, const float* Time);
  using TInverse = void (*)(const Plan&, float* Time, const Spectrum* Frequency);

  const char* Name;
  int32_t MinOrder;           // shorter transforms use Fallback
  const TKernelSet* Fallback; // nullptr for the plain set, which takes every order
  TForward ForwardOddOrder;
  TForward ForwardEvenOrder;
  TInverse Inverse;
};

template <typename Set>
struct TKernelRoutines {
  typename Set::TForward Forward;
  typename Set::TInverse Inverse;
};

// The plain set of a precision: the scalar stages of RealFFTStages.
template <typename Set>
const Set& PlainKernels() {
  using R = TPlainRoutines<typename Set::TPlan, typename Set::TSpectrum>;
  static const Set kernels{
      "plain", 4, nullptr, R::template Forward<true>, R::template Forward<false>, R::Inverse};
  return kernels;
}

#if defined(__x86_64__)
// The vector sets of a precision, each defined (specialised) in the file
// compiled for its instructions: call one only where the processor has them.
// SSE2 is part of x86-64.
template <typename Set>
const Set& Sse2Kernels();
template <typename Set>
const Set& Avx2Kernels();
template <typename Set>
const Set& Avx512Kernels();
#endif

// The sets a processor with Features can run, plain first, each the
// fallback of the next.
template <typename Set>
std::vector<const Set*> KernelSetsFor(const TVectorFeatures& Features) {
  std::vector<const Set*> sets{&PlainKernels<Set>()};
#if defined(__x86_64__)
  sets.push_back(&Sse2Kernels<Set>());
  if (Features.Avx2) sets.push_back(&Avx2Kernels<Set>());
  if (Features.Avx2 && Features.Avx512) sets.push_back(&Avx512Kernels<Set>());
#else
  (void)Features;
#endif
  return sets;
}

// The sets this processor can run, plain first.
template <typename Set>
std::vector<const Set*> SupportedKernels() {
  return KernelSetsFor<Set>(DetectedVectorFeatures());
}

// The fastest supported set, chosen from processor features on first call.
template <typename Set>
const Set& BestKernels() {
  static const Set& best = *SupportedKernels<Set>().back();
  return best;
}

// The set the process's transforms use: the one ZEZAVO_VECTOR names, else
// the fastest (ProcessVectorChoice). The supported sets are listed in the
// order of TVectorSet, and the choice is always one of them.
template <typename Set>
const Set& ChosenKernels() {
  static const Set& chosen =
      *SupportedKernels<Set>().at(static_cast<std::size_t>(ProcessVectorChoice().Set));
  return chosen;
}

// The pair for a transform of 2^Order points: the 1-, 2-, 4- or 8-point
// routines, or the general routine of Kernels (or of its fallback, for an
// order it does not take) for the order's parity.
template <typename Set>
TKernelRoutines<Set> BindKernelRoutines(int32_t Order, const Set& Kernels) {
  using R = TPlainRoutines<typename Set::TPlan, typename Set::TSpectrum>;
  switch (Order) {
  case 0:
    return {R::Forward1Point, R::Inverse1Point};
  case 1:
    return {R::Forward2Point, R::Inverse2Point};
  case 2:
    return {R::Forward4Point, R::Inverse4Point};
  case 3:
    return {R::Forward8Point, R::Inverse8Point};
  default:
    break;
  }
  const Set* set = &Kernels;
  while (Order < set->MinOrder && set->Fallback)
    set = set->Fallback;
  return {Order % 2 != 0 ? set->ForwardOddOrder : set->ForwardEvenOrder, set->Inverse};
}
