#pragma once
// Stages A, B and passes 3, 4 and (with 64 rows) 5 of the vector transform,
// together on tiles of 64 (or 32) x W points held in registers (spilled to
// the stack where they outnumber them), one vector lane per tile row, with
// the bit-reversed reads (or, inverse, writes) done as whole vectors. Pass 5
// runs faster in the tiles than as a sweep through memory, and 16 lanes need
// it there: its half-blocks of 16 butterflies are too short for chunks of 16
// with their mirrors (VectorPasses.h). 32 rows serve transforms too short
// for one tile of 64.
//
// Intermediate results never reach memory. The forward tiles read the 32-bit
// time block into storage of V's precision and compute in it; the inverse
// tiles read 32-bit storage (the work area) into the time block and compute
// in C's precision, rounding what they keep as the plain routines' 32-bit
// stores would. Sums and differences of two stored values stay in V, which
// gives the same 32-bit result (a 64-bit sum of two floats rounds to their
// 32-bit sum); the rotations widen to C and narrow back (VectorOps.h).
#include <cstdint>
#include <cstring>

#include "fft/FFTConstants.h"
#include "fft/VectorOps.h"

namespace {

template <typename V, int32_t RowCount, typename C = TSameLanes<V>>
struct TVectorTiles {
  using Reg = typename V::Reg;
  using Real = typename V::Real;
  using X = TWide<V>;
  using CReal = typename C::Real;
  static constexpr int32_t W = V::W;
  static_assert(RowCount == 32 || RowCount == 64);
  static constexpr int32_t kRows = RowCount;
  // The tiles end with blocks of kRows points.
  static constexpr int32_t kOrder = kRows == 64 ? 6 : 5;

  // Forward stage A on rows c0 ... c0+3 (inputs already in bit-reversed order).
  ZEZAVO_INLINE static void StageA(Reg* r, int c0) {
    const Reg a = r[c0], b = r[c0 + 1], c = r[c0 + 2], d = r[c0 + 3];
    const Reg ab = V::Add(a, b), cd = V::Add(c, d);
    r[c0 + 1] = V::Sub(a, b);
    r[c0 + 3] = V::Sub(c, d);
    r[c0] = V::Add(ab, cd);
    r[c0 + 2] = V::Sub(ab, cd);
  }

  // Forward stage B on rows i ... i+7.
  ZEZAVO_INLINE static void StageB(Reg* r, int i) {
    const auto root = X::Set1(kSqrt2Half);
    const Reg s0 = r[i], s1 = r[i + 1], s3 = r[i + 3], s4 = r[i + 4], s5 = r[i + 5], s7 = r[i + 7];
    r[i] = V::Add(s0, s4);
    r[i + 4] = V::Sub(s0, s4);
    const auto v = X::Mul(X::Widen(V::Sub(s5, s7)), root);
    const auto wide1 = X::Widen(s1);
    r[i + 1] = X::Narrow(X::Add(wide1, v));
    r[i + 3] = X::Narrow(X::Sub(wide1, v));
    const auto w = X::Mul(X::Widen(V::Add(s5, s7)), root);
    const auto wide3 = X::Widen(s3);
    r[i + 5] = X::Narrow(X::Add(w, wide3));
    r[i + 7] = X::Narrow(X::Sub(w, wide3));
  }

  // Forward pass p (n = 2^p) on rows 0 ... 2n-1.
  template <int32_t n>
  ZEZAVO_INLINE static void PassOnRows(Reg* r, const Real* Cos) {
    constexpr int32_t h = n / 2;
    Reg d[2 * n];
    d[0] = V::Add(r[0], r[n]);
    d[n] = V::Sub(r[0], r[n]);
    d[h] = r[h];
    d[n + h] = r[n + h];
    ZEZAVO_UNROLL
    for (int32_t i = 1; i < h; ++i) {
      const Reg c = V::Set1(Cos[i]), s = V::Set1(Cos[h - i]);
      const Reg re = r[n + i], im = r[n + h + i], lo = r[i], hi = r[h + i];
      const Reg v = V::Sub(V::Mul(re, c), V::Mul(im, s));
      d[i] = V::Add(lo, v);
      d[n - i] = V::Sub(lo, v);
      const Reg w = V::Add(V::Mul(re, s), V::Mul(im, c));
      d[n + i] = V::Add(w, hi);
      d[2 * n - i] = V::Sub(w, hi);
    }
    ZEZAVO_UNROLL
    for (int32_t i = 0; i < 2 * n; ++i)
      r[i] = d[i];
  }

  // Inverse pass p on rows 0 ... 2n-1.
  template <int32_t n>
  ZEZAVO_INLINE static void InversePassOnRows(Reg* r, const CReal* Cos) {
    constexpr int32_t h = n / 2;
    Reg d[2 * n];
    d[0] = V::Add(r[0], r[n]);
    d[n] = V::Sub(r[0], r[n]);
    d[h] = V::Add(r[h], r[h]);
    d[n + h] = V::Add(r[n + h], r[n + h]);
    ZEZAVO_UNROLL
    for (int32_t i = 1; i < h; ++i) {
      const auto c = C::Set1(Cos[i]), s = C::Set1(Cos[h - i]);
      const Reg a = r[i], a2 = r[n - i], e = r[n + i], e2 = r[2 * n - i];
      d[i] = V::Add(a, a2);
      d[h + i] = V::Sub(e, e2);
      const auto vr = C::Sub(C::Widen(a), C::Widen(a2)), vi = C::Add(C::Widen(e), C::Widen(e2));
      d[n + i] = C::Narrow(C::Add(C::Mul(vr, c), C::Mul(vi, s)));
      d[n + h + i] = C::Narrow(C::Sub(C::Mul(vi, c), C::Mul(vr, s)));
    }
    ZEZAVO_UNROLL
    for (int32_t i = 0; i < 2 * n; ++i)
      r[i] = Keep<float, V>(d[i]);
  }

  // Inverse stage B on rows i ... i+7.
  ZEZAVO_INLINE static void InverseStageB(Reg* r, int i) {
    const Reg s0 = r[i], s1 = r[i + 1], s2 = r[i + 2], s3 = r[i + 3], s4 = r[i + 4], s5 = r[i + 5],
              s6 = r[i + 6], s7 = r[i + 7];
    r[i] = Keep<float, V>(V::Add(s0, s4));
    r[i + 4] = Keep<float, V>(V::Sub(s0, s4));
    r[i + 2] = Keep<float, V>(V::Add(s2, s2));
    r[i + 6] = Keep<float, V>(V::Add(s6, s6));
    r[i + 1] = Keep<float, V>(V::Add(s1, s3));
    r[i + 3] = Keep<float, V>(V::Sub(s5, s7));
    const auto vr = C::Sub(C::Widen(s1), C::Widen(s3)), vi = C::Add(C::Widen(s5), C::Widen(s7));
    r[i + 5] = Keep<float, V>(C::Narrow(RootHalf<C>(C::Add(vr, vi))));
    r[i + 7] = Keep<float, V>(C::Narrow(RootHalf<C>(C::Sub(vi, vr))));
  }

  // Inverse stage A on rows c0 ... c0+3 (outputs then go to bit-reversed
  // places, rounded by the store).
  ZEZAVO_INLINE static void InverseStageA(Reg* r, int c0) {
    const auto s0 = C::Widen(r[c0]), s1 = C::Widen(r[c0 + 1]);
    const auto s2 = C::Widen(r[c0 + 2]), s3 = C::Widen(r[c0 + 3]);
    const auto b0 = C::Add(s0, s2), b2 = C::Sub(s0, s2), b1 = C::Add(s1, s1), b3 = C::Add(s3, s3);
    r[c0] = C::Narrow(C::Add(b0, b1));
    r[c0 + 1] = C::Narrow(C::Sub(b0, b1));
    r[c0 + 2] = C::Narrow(C::Add(b2, b3));
    r[c0 + 3] = C::Narrow(C::Sub(b2, b3));
  }

  // Tile m covers the outputs i = a*N/W + m*kRows + c (lane j holds a = the
  // reversal of j, row c); its inputs x[R[i]] = x[R[c] + R[kRows*m] + j] are
  // W consecutive samples per row. Tiles are visited so that R[kRows*m] =
  // k*W rises by W each time: the rows then read kRows streams in order.
  //
  // The streams lie N/kRows samples apart. The first-level cache picks a
  // line's set from its address modulo 4 KiB, so from N = 2^14 on at least
  // 16 rows share a set, more than it has ways: they evict each other before
  // the next tile reads the rest of their lines. There, groups of kGroupTiles
  // tiles copy their rows (256 bytes each) to a staging array on the stack
  // (8 or 16 KiB) first; for shorter transforms the copy costs more than it
  // saves.
  static constexpr int32_t kGroupTiles = 64 / W;
  using TStage = float[kRows][kGroupTiles * W];
  static bool Staged(int32_t Length) { return Length >= (int32_t{1} << 14); }

  // log2 of the tile count.
  static int32_t TileBits(int32_t Tiles) {
    int32_t bits = 0;
    while ((int32_t{1} << bits) < Tiles)
      ++bits;
    return bits;
  }

  // Calls Tile(m, Row) for every tile in the order above, Row(c) being
  // where the tile's row c lies: in the time block x, or, staged, in the
  // staging array, which is filled from x before a group of tiles (forward)
  // or emptied into x after it (inverse).
  template <bool Forward, typename Plan, typename T, typename Tile>
  ZEZAVO_INLINE static void VisitTiles(const Plan& P, T* x, Tile tile) {
    const int32_t* R = P.BitReversal;
    const int32_t tiles = P.Length / (kRows * W);
    const int32_t tileShift = P.Order - TileBits(tiles);
    if (!Staged(P.Length)) {
      for (int32_t k = 0; k < tiles; ++k)
        tile(R[k] >> tileShift, [&](int c) ZEZAVO_INLINE { return x + R[c] + k * W; });
      return;
    }
    alignas(64) TStage stage;
    for (int32_t k0 = 0; k0 < tiles; k0 += kGroupTiles) {
      if constexpr (Forward) {
        ZEZAVO_UNROLL
        for (int c = 0; c < kRows; ++c)
          std::memcpy(stage[c], x + R[c] + k0 * W, sizeof(stage[c]));
      }
      for (int32_t g = 0; g < kGroupTiles; ++g)
        tile(R[k0 + g] >> tileShift, [&](int c) ZEZAVO_INLINE { return stage[c] + g * W; });
      if constexpr (!Forward) {
        ZEZAVO_UNROLL
        for (int c = 0; c < kRows; ++c)
          std::memcpy(x + R[c] + k0 * W, stage[c], sizeof(stage[c]));
      }
    }
  }

  template <typename Plan>
  static void Forward(const Plan& P, Real* D, const float* x) {
    VisitTiles<true>(P, x, [&](int32_t m, auto Row) ZEZAVO_INLINE { ForwardTile(P, D, m, Row); });
  }

  // Stages A, B and passes 3 ... kOrder-1 of tile m, whose row c is at
  // Row(c). Each group of 16 rows goes through pass 3 before the next is
  // loaded, and each 32 through pass 4, so that fewer rows are live at once.
  template <typename Plan, typename Rows>
  ZEZAVO_INLINE static void ForwardTile(const Plan& P, Real* D, int32_t m, Rows Row) {
    const int32_t* R = P.BitReversal;
    Reg r[kRows];
    ZEZAVO_UNROLL
    for (int g = 0; g < kRows; g += 16) {
      ZEZAVO_UNROLL
      for (int c = g; c < g + 16; ++c)
        r[c] = V::Load(Row(c));
      ZEZAVO_UNROLL
      for (int c = g; c < g + 16; c += 4)
        StageA(r, c);
      StageB(r, g);
      StageB(r, g + 8);
      PassOnRows<8>(r + g, CosineLevel(P.Cosines, 3));
      if (g % 32 == 16) PassOnRows<16>(r + g - 16, CosineLevel(P.Cosines, 4));
    }
    if constexpr (kRows == 64) PassOnRows<32>(r, CosineLevel(P.Cosines, 5));
    Real* out = D + m * kRows;
    ZEZAVO_UNROLL
    for (int g = 0; g < kRows; g += W) {
      V::Transpose(r + g);
      ZEZAVO_UNROLL
      for (int j = 0; j < W; ++j)
        V::Store(out + R[j] + g, r[g + j]);
    }
  }

  // The mirror of Forward: the rows write kRows streams in order.
  template <typename Plan>
  static void Inverse(const Plan& P, float* x, const float* S) {
    VisitTiles<false>(P, x, [&](int32_t m, auto Row) ZEZAVO_INLINE { InverseTile(P, S, m, Row); });
  }

  // The inverse passes kOrder-1 ... 3 and stages B and A of tile m, each
  // 32 rows and then each 16 finished before the next; row c of the result
  // goes to Row(c).
  template <typename Plan, typename Rows>
  ZEZAVO_INLINE static void InverseTile(const Plan& P, const float* S, int32_t m, Rows Row) {
    const int32_t* R = P.BitReversal;
    const float* in = S + m * kRows;
    Reg r[kRows];
    ZEZAVO_UNROLL
    for (int g = 0; g < kRows; g += W) {
      ZEZAVO_UNROLL
      for (int j = 0; j < W; ++j)
        r[g + j] = V::Load(in + R[j] + g);
      V::Transpose(r + g);
    }
    if constexpr (kRows == 64) InversePassOnRows<32>(r, CosineLevel(P.Cosines, 5));
    ZEZAVO_UNROLL
    for (int g = 0; g < kRows; g += 16) {
      if (g % 32 == 0) InversePassOnRows<16>(r + g, CosineLevel(P.Cosines, 4));
      InversePassOnRows<8>(r + g, CosineLevel(P.Cosines, 3));
      InverseStageB(r, g);
      InverseStageB(r, g + 8);
      ZEZAVO_UNROLL
      for (int c = g; c < g + 16; c += 4)
        InverseStageA(r, c);
      ZEZAVO_UNROLL
      for (int c = g; c < g + 16; ++c)
        V::Store(Row(c), r[c]);
    }
  }
};

} // namespace
