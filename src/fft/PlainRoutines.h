#pragma once
// The plain routines of a spectrum precision bound to a plan: the 1-, 2-, 4-
// and 8-point transforms and the general one, computed in the spectrum's
// precision (RealFFTRoutines).
#include "fft/KernelPlans.h"
#include "fft/RealFFTRoutines.h"

template <typename Plan, typename Spectrum>
struct TPlainRoutines {
  using F = Spectrum;

  static void Forward1Point(const Plan&, F* Freq, const float* x) {
    RealFFTRoutines::Forward1<F>(Freq, x);
  }
  static void Forward2Point(const Plan&, F* Freq, const float* x) {
    RealFFTRoutines::Forward2<F>(Freq, x);
  }
  static void Forward4Point(const Plan&, F* Freq, const float* x) {
    RealFFTRoutines::Forward4<F>(Freq, x);
  }
  static void Forward8Point(const Plan& P, F* Freq, const float* x) {
    RealFFTRoutines::Forward8<F>(Freq, x, P.Work);
  }
  static void Inverse1Point(const Plan&, float* x, const F* Freq) {
    RealFFTRoutines::Inverse1<F>(x, Freq);
  }
  static void Inverse2Point(const Plan&, float* x, const F* Freq) {
    RealFFTRoutines::Inverse2<F>(x, Freq);
  }
  static void Inverse4Point(const Plan&, float* x, const F* Freq) {
    RealFFTRoutines::Inverse4<F>(x, Freq);
  }
  static void Inverse8Point(const Plan& P, float* x, const F* Freq) {
    RealFFTRoutines::Inverse8<F>(x, Freq, InverseWork(P));
  }

  template <bool OddOrder>
  static void Forward(const Plan& P, F* Freq, const float* x) {
    RealFFTRoutines::ForwardGeneral<OddOrder, F>(Freq, x, P.Work, P.BitReversal, P.Cosines,
                                                 P.Length, P.Order);
  }
  static void Inverse(const Plan& P, float* x, const F* Freq) {
    RealFFTRoutines::InverseGeneral<F>(x, Freq, InverseWork(P), P.BitReversal, P.Cosines, P.Length,
                                       P.Order);
  }
};
