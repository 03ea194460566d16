#pragma once
// The stages of the radix-2/radix-4 real FFT in their plain form, written once
// for every mix of storage and arithmetic precision: S is what a stage reads,
// D what it stores, Calc what it computes in, Tw the cosine table's type. The
// 8-point stages multiply by sqrt(2)/2 in 64-bit precision.
//
// Layout of the spectrum F of length N: F[k] = Re X[k] for k = 0 ... N/2 and
// F[N/2 + k] = -Im X[k] for k = 1 ... N/2 - 1, X[k] = sum x[n] e^(-2 pi i kn/N).
// The inverse returns N times the signal.
//
// Notation: R is the bit-reversal table, C the cosine-table level of the pass
// (C[j] = cos(j*pi/n)), n = 2^p, h = n/2; blocks of 2n start at b = 0, 2n, ...
#include <cstdint>

#include "fft/FFTTables.h"

namespace RealFFTStages {

// Entry j of level p of a cosine table: cos(j*pi/2^p).
template <typename Tw>
const Tw* CosineLevel(const Tw* Table, int32_t p) {
  return Table + ((int32_t{1} << (p - 1)) - 4);
}

// 4-point butterflies on bit-reversed input.
template <typename Calc, typename D, typename S>
void ForwardStageA(D* Dst, const S* x, const int32_t* R, int32_t N) {
  for (int32_t i = 0; i < N; i += 4) {
    const Calc a = x[R[i]], b = x[R[i + 1]], c = x[R[i + 2]], d = x[R[i + 3]];
    Dst[i + 1] = static_cast<D>(a - b);
    Dst[i + 3] = static_cast<D>(c - d);
    Dst[i] = static_cast<D>((a + b) + (c + d));
    Dst[i + 2] = static_cast<D>((a + b) - (c + d));
  }
}

// 8-point butterflies.
template <typename Calc, typename D, typename S>
void ForwardStageB(D* Dst, const S* Src, int32_t N) {
  for (int32_t i = 0; i < N; i += 8) {
    const Calc s0 = Src[i], s1 = Src[i + 1], s3 = Src[i + 3], s4 = Src[i + 4];
    const Calc s5 = Src[i + 5], s7 = Src[i + 7];
    Dst[i] = static_cast<D>(s0 + s4);
    Dst[i + 4] = static_cast<D>(s0 - s4);
    Dst[i + 2] = static_cast<D>(Src[i + 2]);
    Dst[i + 6] = static_cast<D>(Src[i + 6]);
    const double v = static_cast<double>(s5 - s7) * kSqrt2Half;
    Dst[i + 1] = static_cast<D>(s1 + v);
    Dst[i + 3] = static_cast<D>(s1 - v);
    const double w = static_cast<double>(s5 + s7) * kSqrt2Half;
    Dst[i + 5] = static_cast<D>(w + s3);
    Dst[i + 7] = static_cast<D>(w - s3);
  }
}

// One block of pass p (n >= 8).
template <typename Calc, typename D, typename S, typename Tw>
void ForwardBlock(D* Dst, const S* Src, const Tw* C, int32_t b, int32_t n) {
  const int32_t h = n / 2;
  const Calc s0 = Src[b], sn = Src[b + n];
  Dst[b] = static_cast<D>(s0 + sn);
  Dst[b + n] = static_cast<D>(s0 - sn);
  Dst[b + h] = static_cast<D>(Src[b + h]);
  Dst[b + n + h] = static_cast<D>(Src[b + n + h]);
  for (int32_t i = 1; i < h; ++i) {
    const Calc c = C[i], s = C[h - i];
    const Calc re = Src[b + n + i], im = Src[b + n + h + i];
    const Calc lo = Src[b + i], hi = Src[b + h + i];
    const Calc v = re * c - im * s;
    Dst[b + i] = static_cast<D>(lo + v);
    Dst[b + n - i] = static_cast<D>(lo - v);
    const Calc w = re * s + im * c;
    Dst[b + n + i] = static_cast<D>(w + hi);
    Dst[b + 2 * n - i] = static_cast<D>(w - hi);
  }
}

template <typename Calc, typename D, typename S, typename Tw>
void ForwardStage(D* Dst, const S* Src, const Tw* Cosines, int32_t N, int32_t p) {
  const int32_t n = int32_t{1} << p;
  const Tw* C = CosineLevel(Cosines, p);
  for (int32_t b = 0; b < N; b += 2 * n)
    ForwardBlock<Calc>(Dst, Src, C, b, n);
}

// One block of inverse pass p (n >= 8).
template <typename Calc, typename D, typename S, typename Tw>
void InverseBlock(D* Dst, const S* Src, const Tw* C, int32_t b, int32_t n) {
  const int32_t h = n / 2;
  const Calc s0 = Src[b], sn = Src[b + n];
  Dst[b] = static_cast<D>(s0 + sn);
  Dst[b + n] = static_cast<D>(s0 - sn);
  Dst[b + h] = static_cast<D>(2 * static_cast<Calc>(Src[b + h]));
  Dst[b + n + h] = static_cast<D>(2 * static_cast<Calc>(Src[b + n + h]));
  for (int32_t i = 1; i < h; ++i) {
    const Calc c = C[i], s = C[h - i];
    const Calc a = Src[b + i], a2 = Src[b + n - i];
    const Calc e = Src[b + n + i], e2 = Src[b + 2 * n - i];
    Dst[b + i] = static_cast<D>(a + a2);
    Dst[b + h + i] = static_cast<D>(e - e2);
    const Calc vr = a - a2, vi = e + e2;
    Dst[b + n + i] = static_cast<D>(vr * c + vi * s);
    Dst[b + n + h + i] = static_cast<D>(vi * c - vr * s);
  }
}

template <typename Calc, typename D, typename S, typename Tw>
void InverseStage(D* Dst, const S* Src, const Tw* Cosines, int32_t N, int32_t p) {
  const int32_t n = int32_t{1} << p;
  const Tw* C = CosineLevel(Cosines, p);
  for (int32_t b = 0; b < N; b += 2 * n)
    InverseBlock<Calc>(Dst, Src, C, b, n);
}

// Inverse 8-point butterflies.
template <typename Calc, typename D, typename S>
void InverseStageB(D* Dst, const S* Src, int32_t N) {
  for (int32_t i = 0; i < N; i += 8) {
    const Calc s0 = Src[i], s1 = Src[i + 1], s3 = Src[i + 3], s4 = Src[i + 4];
    const Calc s5 = Src[i + 5], s7 = Src[i + 7];
    Dst[i] = static_cast<D>(s0 + s4);
    Dst[i + 4] = static_cast<D>(s0 - s4);
    Dst[i + 2] = static_cast<D>(2 * static_cast<Calc>(Src[i + 2]));
    Dst[i + 6] = static_cast<D>(2 * static_cast<Calc>(Src[i + 6]));
    Dst[i + 1] = static_cast<D>(s1 + s3);
    Dst[i + 3] = static_cast<D>(s5 - s7);
    const Calc vr = s1 - s3, vi = s5 + s7;
    Dst[i + 5] = static_cast<D>(static_cast<double>(vr + vi) * kSqrt2Half);
    Dst[i + 7] = static_cast<D>(static_cast<double>(vi - vr) * kSqrt2Half);
  }
}

// Inverse 4-point butterflies with bit-reversed output.
template <typename Calc, typename D, typename S>
void InverseStageA(D* x, const S* Src, const int32_t* R, int32_t N) {
  for (int32_t i = 0; i < N; i += 4) {
    const Calc s0 = Src[i], s2 = Src[i + 2];
    const Calc b0 = s0 + s2, b2 = s0 - s2;
    const Calc b1 = 2 * static_cast<Calc>(Src[i + 1]), b3 = 2 * static_cast<Calc>(Src[i + 3]);
    x[R[i]] = static_cast<D>(b0 + b1);
    x[R[i + 1]] = static_cast<D>(b0 - b1);
    x[R[i + 2]] = static_cast<D>(b2 + b3);
    x[R[i + 3]] = static_cast<D>(b2 - b3);
  }
}

} // namespace RealFFTStages
