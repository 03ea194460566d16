#pragma once
// Whole transforms built from the stages: the 1-, 2-, 4- and 8-point routines
// and the general routine for order >= 4, whose stages ping-pong between the
// output and the work buffer starting on the side that lets the last stage
// land in the output (the parity of the order decides).
#include <cstdint>

#include "fft/RealFFTStages.h"

namespace RealFFTRoutines {

using namespace RealFFTStages;

// Forward: Frequency (F entries) from Time (T entries), Work of F entries.
template <typename Calc, typename F, typename T>
void Forward1(F* Freq, const T* x) {
  Freq[0] = static_cast<F>(x[0]);
}

template <typename Calc, typename F, typename T>
void Forward2(F* Freq, const T* x) {
  const Calc x0 = x[0], x1 = x[1];
  Freq[0] = static_cast<F>(x0 + x1);
  Freq[1] = static_cast<F>(x0 - x1);
}

template <typename Calc, typename F, typename T>
void Forward4(F* Freq, const T* x) {
  const Calc x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  Freq[1] = static_cast<F>(x0 - x2);
  Freq[3] = static_cast<F>(x1 - x3);
  Freq[0] = static_cast<F>((x0 + x2) + (x1 + x3));
  Freq[2] = static_cast<F>((x0 + x2) - (x1 + x3));
}

inline constexpr int32_t kBitReversed8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <typename Calc, typename F, typename T>
void Forward8(F* Freq, const T* x, F* Work) {
  ForwardStageA<Calc>(Work, x, kBitReversed8, 8);
  ForwardStageB<Calc>(Freq, Work, 8);
}

// Order >= 4. Stage k (A = 1, B = 2, pass p = p) writes the output when
// k + order is odd, so with OddOrder stage A starts in the work buffer.
template <bool OddOrder, typename Calc, typename F, typename T, typename Tw>
void ForwardGeneral(F* Freq, const T* x, F* Work, const int32_t* R, const Tw* Cosines, int32_t N,
                    int32_t Order) {
  F* a = OddOrder ? Work : Freq; // odd stages
  F* b = OddOrder ? Freq : Work; // even stages
  ForwardStageA<Calc>(a, x, R, N);
  ForwardStageB<Calc>(b, a, N);
  for (int32_t p = 3; p < Order; ++p) {
    if (p % 2 != 0)
      ForwardStage<Calc>(a, b, Cosines, N, p);
    else
      ForwardStage<Calc>(b, a, Cosines, N, p);
  }
}

// Inverse: Time (T entries) from Frequency (F entries, left unchanged), Work
// of T entries. The first stage converts from F to T storage.
template <typename Calc, typename T, typename F>
void Inverse1(T* x, const F* Freq) {
  x[0] = static_cast<T>(Freq[0]);
}

template <typename Calc, typename T, typename F>
void Inverse2(T* x, const F* Freq) {
  const Calc f0 = Freq[0], f1 = Freq[1];
  x[0] = static_cast<T>(f0 + f1);
  x[1] = static_cast<T>(f0 - f1);
}

template <typename Calc, typename T, typename F>
void Inverse4(T* x, const F* Freq) {
  const Calc f0 = Freq[0], f2 = Freq[2];
  const Calc b0 = f0 + f2, b2 = f0 - f2;
  const Calc f1 = 2 * static_cast<Calc>(Freq[1]), f3 = 2 * static_cast<Calc>(Freq[3]);
  x[0] = static_cast<T>(b0 + f1);
  x[2] = static_cast<T>(b0 - f1);
  x[1] = static_cast<T>(b2 + f3);
  x[3] = static_cast<T>(b2 - f3);
}

template <typename Calc, typename T, typename F>
void Inverse8(T* x, const F* Freq, T* Work) {
  InverseStageB<Calc>(Work, Freq, 8);
  InverseStageA<Calc>(x, Work, kBitReversed8, 8);
}

// Order >= 4: passes order-1 ... 3 (the first reads the spectrum), then the
// 8-point stage from the time block into the buffer and the 4-point stage back.
// Pass p writes the time block when p is odd and the buffer when it is even,
// so the last pass (p = 3) always ends in the time block, whatever the order.
template <typename Calc, typename T, typename F, typename Tw>
void InverseGeneral(T* x, const F* Freq, T* Work, const int32_t* R, const Tw* Cosines, int32_t N,
                    int32_t Order) {
  const auto target = [&](int32_t p) { return p % 2 != 0 ? x : Work; };
  InverseStage<Calc>(target(Order - 1), Freq, Cosines, N, Order - 1);
  for (int32_t p = Order - 2; p >= 3; --p)
    InverseStage<Calc>(target(p), target(p + 1), Cosines, N, p);
  InverseStageB<Calc>(Work, x, N);
  InverseStageA<Calc>(x, Work, R, N);
}

} // namespace RealFFTRoutines
