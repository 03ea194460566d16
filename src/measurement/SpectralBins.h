#pragma once
// The complex quotient Y / X on the bins [First, Last) of packed spectra
// (real parts at k, imaginary at H + k; 1 <= First <= Last <= H = N/2), in
// place on Y: the routines behind DivideSpectra. One per instruction set,
// all bit-identical: the same IEEE operations in double, rounded to float
// at the same points, no fused multiply-add. Allocate nothing, take no lock.
#include <cmath>
#include <cstddef>

using TBinDivision = void (*)(float* Y, const float* X, std::size_t H, std::size_t First,
                              std::size_t Last);

// Bin K: |X|^2 rounded to float; a bin where it is 0, or whose quotient
// does not fit a float, becomes 0.
inline void DivideBin(float* Y, const float* X, std::size_t H, std::size_t K) {
  const float a = Y[K], b = Y[H + K], c = X[K], d = X[H + K];
  const auto den = static_cast<float>(static_cast<double>(c) * c + static_cast<double>(d) * d);
  if (den == 0.0f) {
    Y[K] = 0.0f;
    Y[H + K] = 0.0f;
    return;
  }
  const auto re =
      static_cast<float>((static_cast<double>(a) * c + static_cast<double>(b) * d) / den);
  const auto im =
      static_cast<float>((static_cast<double>(b) * c - static_cast<double>(a) * d) / den);
  const bool finite = std::isfinite(re) && std::isfinite(im);
  Y[K] = finite ? re : 0.0f;
  Y[H + K] = finite ? im : 0.0f;
}

void DivideBinsPlain(float* Y, const float* X, std::size_t H, std::size_t First, std::size_t Last);
#if defined(__x86_64__)
// Built for AVX2 (without FMA): call only where the processor has it.
void DivideBinsAvx2(float* Y, const float* X, std::size_t H, std::size_t First, std::size_t Last);
#endif

// The routine of the process's vector set (ProcessVectorChoice): the AVX2
// one from the avx2 set on, else the plain one. Chosen on first call.
TBinDivision BestBinDivision();
