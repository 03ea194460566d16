#pragma once
// The single-precision transform scheduled for vector units and caches. It
// performs exactly the butterflies of RealFFTStages, with the same operations
// in the same precision, so results are bit-identical to the plain routines;
// what changes is how they are visited:
// - Stages A, B and passes 3 and 4 run together on tiles of 32 x W points
//   held in registers, one vector lane per tile row, with the bit-reversed
//   reads (or, inverse, writes) done as whole vectors. Their intermediate
//   results never reach memory.
// - Passes 5 and up run W butterflies per vector, the mirrored indices as
//   reversed vectors, two passes per sweep through memory, in place, and
//   depth first: all passes of a cache-sized region are finished before the
//   next region, the longer passes after.
// Forward, the tiles read the time block into the spectrum block and every
// later pass works there; inverse, the first sweep reads the spectrum into
// the work buffer, the others work there, and the tiles write the time
// block. Every value is stored in 32 bits, as in the plain routines; no
// final copy is needed.
//
// Include this only from a file compiled for the vector extension of V (it
// sits in an anonymous namespace so that no instantiation leaks into code
// built for another processor). V provides W lanes of float (Reg) and of
// double (Wide) with Load, Store, Reverse, Add, Sub, Mul, Set1, Widen, Narrow,
// WAdd, WSub, WMul, WSet1 and Transpose (W x W, in place).
#include <cstdint>

#include "fft/FFTConstants.h"
#include "fft/SingleKernels.h"

// The chunk bodies must be inlined into their loops so that their vectors
// stay in registers; GCC does not always do so on its own at -O2.
#define ZEZAVO_INLINE __attribute__((always_inline))
// Likewise the fixed loops over tile rows must unroll completely, or the
// tiles live in memory instead of registers.
#define ZEZAVO_UNROLL _Pragma("GCC unroll 32")

namespace {

// Blocks up to this many points run all their passes before the next block:
// they stay in a core's L2 cache.
constexpr int32_t kRegionPoints = int32_t{1} << 15;

// Level p of the cosine table: entry j is cos(j*pi/2^p).
const float* CosineLevel(const float* Table, int32_t p) {
  return Table + ((int32_t{1} << (p - 1)) - 4);
}

template <typename V>
struct TVectorKernels {
  using Reg = typename V::Reg;
  static constexpr int32_t W = V::W;
  static constexpr int32_t kTileRows = 32;
  static constexpr int32_t kFirstPassAfterTiles = 5;

  static Reg LoadReversed(const float* p) { return V::Reverse(V::Load(p)); }
  static void StoreReversed(float* p, Reg v) { V::Store(p, V::Reverse(v)); }

  // ---- tiles: stages A, B and passes 3 and 4 down the rows --------------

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
    const auto root = V::WSet1(kSqrt2Half);
    const Reg s0 = r[i], s1 = r[i + 1], s3 = r[i + 3], s4 = r[i + 4], s5 = r[i + 5], s7 = r[i + 7];
    r[i] = V::Add(s0, s4);
    r[i + 4] = V::Sub(s0, s4);
    const auto v = V::WMul(V::Widen(V::Sub(s5, s7)), root);
    const auto wide1 = V::Widen(s1);
    r[i + 1] = V::Narrow(V::WAdd(wide1, v));
    r[i + 3] = V::Narrow(V::WSub(wide1, v));
    const auto w = V::WMul(V::Widen(V::Add(s5, s7)), root);
    const auto wide3 = V::Widen(s3);
    r[i + 5] = V::Narrow(V::WAdd(w, wide3));
    r[i + 7] = V::Narrow(V::WSub(w, wide3));
  }

  // Forward pass p (n = 2^p) on rows 0 ... 2n-1.
  template <int32_t n>
  ZEZAVO_INLINE static void PassOnRows(Reg* r, const float* C) {
    constexpr int32_t h = n / 2;
    Reg d[2 * n];
    d[0] = V::Add(r[0], r[n]);
    d[n] = V::Sub(r[0], r[n]);
    d[h] = r[h];
    d[n + h] = r[n + h];
    ZEZAVO_UNROLL
    for (int32_t i = 1; i < h; ++i) {
      const Reg c = V::Set1(C[i]), s = V::Set1(C[h - i]);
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
  ZEZAVO_INLINE static void InversePassOnRows(Reg* r, const float* C) {
    constexpr int32_t h = n / 2;
    Reg d[2 * n];
    d[0] = V::Add(r[0], r[n]);
    d[n] = V::Sub(r[0], r[n]);
    d[h] = V::Add(r[h], r[h]);
    d[n + h] = V::Add(r[n + h], r[n + h]);
    ZEZAVO_UNROLL
    for (int32_t i = 1; i < h; ++i) {
      const Reg c = V::Set1(C[i]), s = V::Set1(C[h - i]);
      const Reg a = r[i], a2 = r[n - i], e = r[n + i], e2 = r[2 * n - i];
      d[i] = V::Add(a, a2);
      d[h + i] = V::Sub(e, e2);
      const Reg vr = V::Sub(a, a2), vi = V::Add(e, e2);
      d[n + i] = V::Add(V::Mul(vr, c), V::Mul(vi, s));
      d[n + h + i] = V::Sub(V::Mul(vi, c), V::Mul(vr, s));
    }
    ZEZAVO_UNROLL
    for (int32_t i = 0; i < 2 * n; ++i)
      r[i] = d[i];
  }

  // Inverse stage B on rows i ... i+7.
  ZEZAVO_INLINE static void InverseStageB(Reg* r, int i) {
    const auto root = V::WSet1(kSqrt2Half);
    const Reg s0 = r[i], s1 = r[i + 1], s2 = r[i + 2], s3 = r[i + 3], s4 = r[i + 4], s5 = r[i + 5],
              s6 = r[i + 6], s7 = r[i + 7];
    r[i] = V::Add(s0, s4);
    r[i + 4] = V::Sub(s0, s4);
    r[i + 2] = V::Add(s2, s2);
    r[i + 6] = V::Add(s6, s6);
    r[i + 1] = V::Add(s1, s3);
    r[i + 3] = V::Sub(s5, s7);
    const Reg vr = V::Sub(s1, s3), vi = V::Add(s5, s7);
    r[i + 5] = V::Narrow(V::WMul(V::Widen(V::Add(vr, vi)), root));
    r[i + 7] = V::Narrow(V::WMul(V::Widen(V::Sub(vi, vr)), root));
  }

  // Inverse stage A on rows c0 ... c0+3 (outputs then go to bit-reversed places).
  ZEZAVO_INLINE static void InverseStageA(Reg* r, int c0) {
    const Reg b0 = V::Add(r[c0], r[c0 + 2]), b2 = V::Sub(r[c0], r[c0 + 2]);
    const Reg b1 = V::Add(r[c0 + 1], r[c0 + 1]), b3 = V::Add(r[c0 + 3], r[c0 + 3]);
    r[c0] = V::Add(b0, b1);
    r[c0 + 1] = V::Sub(b0, b1);
    r[c0 + 2] = V::Add(b2, b3);
    r[c0 + 3] = V::Sub(b2, b3);
  }

  // Tile m covers the outputs i = a*N/W + m*32 + c (lane j holds a = the
  // reversal of j, row c); its inputs x[R[i]] = x[R[c] + R[32m] + j] are W
  // consecutive samples per row. Tiles are visited so that R[32m] = k*W
  // rises by W each time: the 32 rows then read 32 streams in order.
  //
  // The streams lie N/32 samples apart, from N = 2^15 on a multiple of 4 KiB,
  // so their lines fall into one cache set and evict each other before the
  // next tile reads the rest of them. There, groups of kGroupTiles tiles copy
  // their rows (256 bytes each) to a staging array on the stack (8 KiB)
  // first; for shorter transforms the copy costs more than it saves.
  static constexpr int32_t kGroupTiles = 64 / W;
  using TStage = float[kTileRows][kGroupTiles * W];
  static bool Staged(const TSinglePlan& P) {
    return P.Length / kTileRows * int32_t{sizeof(float)} >= 4096;
  }

  static void ForwardTiles(const TSinglePlan& P, float* D, const float* x) {
    const int32_t* R = P.BitReversal;
    const int32_t tiles = P.Length / (kTileRows * W);
    const int32_t tileShift = P.Order - TileBits(tiles);
    if (!Staged(P)) {
      for (int32_t k = 0; k < tiles; ++k)
        ForwardTile(P, D, R[k] >> tileShift, [&](int c) ZEZAVO_INLINE { return x + R[c] + k * W; });
      return;
    }
    alignas(64) TStage stage;
    for (int32_t k0 = 0; k0 < tiles; k0 += kGroupTiles) {
      ZEZAVO_UNROLL
      for (int c = 0; c < kTileRows; ++c)
        for (int32_t j = 0; j < kGroupTiles * W; j += W)
          V::Store(stage[c] + j, V::Load(x + R[c] + k0 * W + j));
      for (int32_t g = 0; g < kGroupTiles; ++g)
        ForwardTile(P, D, R[k0 + g] >> tileShift,
                    [&](int c) ZEZAVO_INLINE { return stage[c] + g * W; });
    }
  }

  // Stages A, B and passes 3 and 4 of tile m, whose row c is at Row(c).
  template <typename Rows>
  ZEZAVO_INLINE static void ForwardTile(const TSinglePlan& P, float* D, int32_t m, Rows Row) {
    const int32_t* R = P.BitReversal;
    Reg r[kTileRows];
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; ++c)
      r[c] = V::Load(Row(c));
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; c += 4)
      StageA(r, c);
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; c += 8)
      StageB(r, c);
    PassOnRows<8>(r, CosineLevel(P.Cosines, 3));
    PassOnRows<8>(r + 16, CosineLevel(P.Cosines, 3));
    PassOnRows<16>(r, CosineLevel(P.Cosines, 4));
    float* out = D + m * kTileRows;
    ZEZAVO_UNROLL
    for (int g = 0; g < kTileRows; g += W) {
      V::Transpose(r + g);
      ZEZAVO_UNROLL
      for (int j = 0; j < W; ++j)
        V::Store(out + R[j] + g, r[g + j]);
    }
  }

  // log2 of the tile count.
  static int32_t TileBits(int32_t Tiles) {
    int32_t bits = 0;
    while ((int32_t{1} << bits) < Tiles)
      ++bits;
    return bits;
  }

  // The mirror of ForwardTiles: the 32 rows write 32 streams in order, and
  // groups of tiles collect them in the staging array first.
  static void InverseTiles(const TSinglePlan& P, float* x, const float* S) {
    const int32_t* R = P.BitReversal;
    const int32_t tiles = P.Length / (kTileRows * W);
    const int32_t tileShift = P.Order - TileBits(tiles);
    if (!Staged(P)) {
      for (int32_t k = 0; k < tiles; ++k)
        InverseTile(P, S, R[k] >> tileShift, [&](int c) ZEZAVO_INLINE { return x + R[c] + k * W; });
      return;
    }
    alignas(64) TStage stage;
    for (int32_t k0 = 0; k0 < tiles; k0 += kGroupTiles) {
      for (int32_t g = 0; g < kGroupTiles; ++g)
        InverseTile(P, S, R[k0 + g] >> tileShift,
                    [&](int c) ZEZAVO_INLINE { return stage[c] + g * W; });
      ZEZAVO_UNROLL
      for (int c = 0; c < kTileRows; ++c)
        for (int32_t j = 0; j < kGroupTiles * W; j += W)
          V::Store(x + R[c] + k0 * W + j, V::Load(stage[c] + j));
    }
  }

  // The inverse passes 4 and 3 and stages B and A of tile m; row c of the
  // result goes to Row(c).
  template <typename Rows>
  ZEZAVO_INLINE static void InverseTile(const TSinglePlan& P, const float* S, int32_t m, Rows Row) {
    const int32_t* R = P.BitReversal;
    const float* in = S + m * kTileRows;
    Reg r[kTileRows];
    ZEZAVO_UNROLL
    for (int g = 0; g < kTileRows; g += W) {
      ZEZAVO_UNROLL
      for (int j = 0; j < W; ++j)
        r[g + j] = V::Load(in + R[j] + g);
      V::Transpose(r + g);
    }
    InversePassOnRows<16>(r, CosineLevel(P.Cosines, 4));
    InversePassOnRows<8>(r, CosineLevel(P.Cosines, 3));
    InversePassOnRows<8>(r + 16, CosineLevel(P.Cosines, 3));
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; c += 8)
      InverseStageB(r, c);
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; c += 4)
      InverseStageA(r, c);
    ZEZAVO_UNROLL
    for (int c = 0; c < kTileRows; ++c)
      V::Store(Row(c), r[c]);
  }

  // ---- passes 5 and up: W butterflies per vector ------------------------
  // A chunk's mirrored outputs (index n - i and the like) land where the
  // mirror chunk (i <-> h - i) reads, and the mirror's land where this one
  // reads. Chunks therefore run in mirror pairs, both read before either is
  // stored, and a pass may then write the array it reads.

  // Where output k of a chunk at i goes: Offset + i, or the reversed vector
  // ending at Offset - i; Mirrored when that is where the mirror chunk reads.
  struct TSlot {
    int32_t Offset;
    bool Reversed;
    bool Mirrored;
  };

  // Mirror pairs from the middle out: chunk A ends at h/2 - jW, chunk B
  // starts at h/2 + jW. Covers i = 1 ... h-1; needs h >= 2W. A chunk hands
  // each output to a sink as soon as it has read all its inputs. A's outputs
  // for B wait until B is read; the middle pair shares butterfly h/2, which
  // both compute alike, so there all of A's wait.
  template <int K, typename Chunk>
  ZEZAVO_INLINE static void RunMirrored(float* D, int32_t h, const TSlot (&Slots)[K], Chunk chunk) {
    const auto store = [&](int32_t i, int k, Reg v) ZEZAVO_INLINE {
      if (Slots[k].Reversed)
        StoreReversed(D + Slots[k].Offset - i - W + 1, v);
      else
        V::Store(D + Slots[k].Offset + i, v);
    };
    {
      const int32_t i = h / 2 - W + 1, j = h / 2;
      Reg held[K];
      chunk(i, [&](int k, Reg v) ZEZAVO_INLINE { held[k] = v; });
      chunk(j, [&](int k, Reg v) ZEZAVO_INLINE { store(j, k, v); });
      ZEZAVO_UNROLL
      for (int k = 0; k < K; ++k)
        store(i, k, held[k]);
    }
    for (int32_t i = h / 2 - 2 * W + 1, j = h / 2 + W; i >= 1; i -= W, j += W) {
      Reg held[K];
      chunk(i, [&](int k, Reg v) ZEZAVO_INLINE {
        if (Slots[k].Mirrored)
          held[k] = v;
        else
          store(i, k, v);
      });
      chunk(j, [&](int k, Reg v) ZEZAVO_INLINE { store(j, k, v); });
      ZEZAVO_UNROLL
      for (int k = 0; k < K; ++k)
        if (Slots[k].Mirrored) store(i, k, held[k]);
    }
  }

  static void ForwardBlock(float* D, const float* S, const float* C, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    const float s0 = S[b], sn = S[b + n];
    D[b] = s0 + sn;
    D[b + n] = s0 - sn;
    D[b + h] = S[b + h];
    D[b + n + h] = S[b + n + h];
    const TSlot slots[4] = {
        {b, false, false}, {b + n, true, true}, {b + n, false, false}, {b + 2 * n, true, true}};
    RunMirrored(D, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const Reg c = V::Load(C + i), s = LoadReversed(C + h - i - W + 1);
      const Reg re = V::Load(S + b + n + i), im = V::Load(S + b + n + h + i);
      const Reg lo = V::Load(S + b + i), hi = V::Load(S + b + h + i);
      const Reg v = V::Sub(V::Mul(re, c), V::Mul(im, s));
      const Reg w = V::Add(V::Mul(re, s), V::Mul(im, c));
      out(0, V::Add(lo, v));
      out(1, V::Sub(lo, v));
      out(2, V::Add(w, hi));
      out(3, V::Sub(w, hi));
    });
  }

  static void InverseBlock(float* D, const float* S, const float* C, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    const float s0 = S[b], sn = S[b + n];
    D[b] = s0 + sn;
    D[b + n] = s0 - sn;
    D[b + h] = 2 * S[b + h];
    D[b + n + h] = 2 * S[b + n + h];
    const TSlot slots[4] = {
        {b, false, false}, {b + h, false, true}, {b + n, false, false}, {b + n + h, false, true}};
    RunMirrored(D, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const Reg c = V::Load(C + i), s = LoadReversed(C + h - i - W + 1);
      const Reg a = V::Load(S + b + i), a2 = LoadReversed(S + b + n - i - W + 1);
      const Reg e = V::Load(S + b + n + i), e2 = LoadReversed(S + b + 2 * n - i - W + 1);
      out(0, V::Add(a, a2));
      out(1, V::Sub(e, e2));
      const Reg vr = V::Sub(a, a2), vi = V::Add(e, e2);
      out(2, V::Add(V::Mul(vr, c), V::Mul(vi, s)));
      out(3, V::Sub(V::Mul(vi, c), V::Mul(vr, s)));
    });
  }

  // ---- passes p and p+1 together -----------------------------------------
  // Butterfly i of pass p in the two halves of a block of 4n feeds
  // butterflies i and n - i of pass p+1, so a chunk reads 8 and stores 8
  // vectors with pass p's results kept in registers.

  static void ForwardPairBlock(float* D, const float* S, const float* C, const float* C1, int32_t b,
                               int32_t n) {
    const int32_t h = n / 2;
    ForwardPairEdges(D, S, C1, b, n);
    const TSlot slots[8] = {{b, false, false},         {b + 2 * n, true, true},
                            {b + 2 * n, false, false}, {b + 4 * n, true, true},
                            {b + n, true, true},       {b + n, false, false},
                            {b + 3 * n, true, true},   {b + 3 * n, false, false}};
    RunMirrored(D, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const Reg c = V::Load(C + i), s = LoadReversed(C + h - i - W + 1);
      Reg lo[2], hi[2], loR[2], hiR[2]; // pass p: T[bs+i], T[bs+n+i], T[bs+n-i], T[bs+2n-i]
      ZEZAVO_UNROLL
      for (int half = 0; half < 2; ++half) {
        const float* in = S + b + half * 2 * n;
        const Reg re = V::Load(in + n + i), im = V::Load(in + n + h + i);
        const Reg l = V::Load(in + i), u = V::Load(in + h + i);
        const Reg v = V::Sub(V::Mul(re, c), V::Mul(im, s));
        const Reg w = V::Add(V::Mul(re, s), V::Mul(im, c));
        lo[half] = V::Add(l, v);
        loR[half] = V::Sub(l, v);
        hi[half] = V::Add(w, u);
        hiR[half] = V::Sub(w, u);
      }
      const Reg c1 = V::Load(C1 + i), s1 = LoadReversed(C1 + n - i - W + 1);
      // Pass p+1, butterfly i.
      Reg v = V::Sub(V::Mul(lo[1], c1), V::Mul(hi[1], s1));
      Reg w = V::Add(V::Mul(lo[1], s1), V::Mul(hi[1], c1));
      out(0, V::Add(lo[0], v));
      out(1, V::Sub(lo[0], v));
      out(2, V::Add(w, hi[0]));
      out(3, V::Sub(w, hi[0]));
      // Pass p+1, butterfly n - i: cosine and sine swap places.
      v = V::Sub(V::Mul(loR[1], s1), V::Mul(hiR[1], c1));
      w = V::Add(V::Mul(loR[1], c1), V::Mul(hiR[1], s1));
      out(4, V::Add(loR[0], v));
      out(5, V::Sub(loR[0], v));
      out(6, V::Add(w, hiR[0]));
      out(7, V::Sub(w, hiR[0]));
    });
  }

  // The butterflies the vectors leave out: i = 0 and i = h of pass p, and
  // what pass p+1 makes of them (its i = 0 and its butterfly at h).
  static void ForwardPairEdges(float* D, const float* S, const float* C1, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    float t[2][4]; // per half: T[bs], T[bs+n], T[bs+h], T[bs+n+h]
    ZEZAVO_UNROLL
    for (int half = 0; half < 2; ++half) {
      const int32_t bs = b + half * 2 * n;
      t[half][0] = S[bs] + S[bs + n];
      t[half][1] = S[bs] - S[bs + n];
      t[half][2] = S[bs + h];
      t[half][3] = S[bs + n + h];
    }
    D[b] = t[0][0] + t[1][0];
    D[b + 2 * n] = t[0][0] - t[1][0];
    D[b + n] = t[0][1];
    D[b + 3 * n] = t[1][1];
    const float c = C1[h], s = C1[n - h];
    const float lo = t[0][2], hi = t[0][3], re = t[1][2], im = t[1][3];
    const float v = re * c - im * s;
    D[b + h] = lo + v;
    D[b + 2 * n - h] = lo - v;
    const float w = re * s + im * c;
    D[b + 2 * n + h] = w + hi;
    D[b + 4 * n - h] = w - hi;
  }

  // Inverse passes p+1 and p: butterflies i and n - i of pass p+1 feed
  // butterfly i of pass p in both halves.
  static void InversePairBlock(float* D, const float* S, const float* C, const float* C1, int32_t b,
                               int32_t n) {
    const int32_t h = n / 2;
    InversePairEdges(D, S, C1, b, n);
    const TSlot slots[8] = {{b, false, false},         {b + h, false, true},
                            {b + n, false, false},     {b + n + h, false, true},
                            {b + 2 * n, false, false}, {b + 2 * n + h, false, true},
                            {b + 3 * n, false, false}, {b + 3 * n + h, false, true}};
    RunMirrored(D, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      // Pass p+1, butterflies i and n - i (the sums now, the rotations later).
      const Reg a = V::Load(S + b + i), a2 = LoadReversed(S + b + 2 * n - i - W + 1);
      const Reg e = V::Load(S + b + 2 * n + i), e2 = LoadReversed(S + b + 4 * n - i - W + 1);
      const Reg m = LoadReversed(S + b + n - i - W + 1), m2 = V::Load(S + b + n + i);
      const Reg f = LoadReversed(S + b + 3 * n - i - W + 1), f2 = V::Load(S + b + 3 * n + i);
      const Reg t0 = V::Add(a, a2), t1 = V::Sub(e, e2), vr = V::Sub(a, a2), vi = V::Add(e, e2);
      const Reg r0 = V::Add(m, m2), r1 = V::Sub(f, f2), wr = V::Sub(m, m2), wi = V::Add(f, f2);
      const Reg c = V::Load(C + i), s = LoadReversed(C + h - i - W + 1);
      // Pass p, butterfly i of each half: T[bs+i], T[bs+n-i], T[bs+n+i], T[bs+2n-i].
      const auto half = [&](int k, Reg x, Reg x2, Reg y, Reg y2) ZEZAVO_INLINE {
        const Reg ur = V::Sub(x, x2), ui = V::Add(y, y2);
        out(k, V::Add(x, x2));
        out(k + 1, V::Sub(y, y2));
        out(k + 2, V::Add(V::Mul(ur, c), V::Mul(ui, s)));
        out(k + 3, V::Sub(V::Mul(ui, c), V::Mul(ur, s)));
      };
      half(0, t0, r0, t1, r1);
      const Reg c1 = V::Load(C1 + i), s1 = LoadReversed(C1 + n - i - W + 1);
      // Butterfly n - i takes the cosine and sine in swapped places.
      half(4, V::Add(V::Mul(vr, c1), V::Mul(vi, s1)), V::Add(V::Mul(wr, s1), V::Mul(wi, c1)),
           V::Sub(V::Mul(vi, c1), V::Mul(vr, s1)), V::Sub(V::Mul(wi, s1), V::Mul(wr, c1)));
    });
  }

  static void InversePairEdges(float* D, const float* S, const float* C1, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    float t[2][4]; // per half: T[bs], T[bs+n], T[bs+h], T[bs+n+h]
    t[0][0] = S[b] + S[b + 2 * n];
    t[1][0] = S[b] - S[b + 2 * n];
    t[0][1] = 2 * S[b + n];
    t[1][1] = 2 * S[b + 3 * n];
    const float c = C1[h], s = C1[n - h];
    const float a = S[b + h], a2 = S[b + 2 * n - h], e = S[b + 2 * n + h], e2 = S[b + 4 * n - h];
    t[0][2] = a + a2;
    t[0][3] = e - e2;
    const float vr = a - a2, vi = e + e2;
    t[1][2] = vr * c + vi * s;
    t[1][3] = vi * c - vr * s;
    ZEZAVO_UNROLL
    for (int half = 0; half < 2; ++half) {
      float* out = D + b + half * 2 * n;
      out[0] = t[half][0] + t[half][1];
      out[n] = t[half][0] - t[half][1];
      out[h] = 2 * t[half][2];
      out[n + h] = 2 * t[half][3];
    }
  }
};

// One step of the schedule: pass p alone, or passes p and p+1 together,
// over the blocks of [First, First + Count).
template <bool Forward, typename K>
void RunStep(float* D, const float* S, const float* Cosines, int32_t p, bool Pair, int32_t First,
             int32_t Count) {
  const int32_t n = int32_t{1} << p;
  const float* C = CosineLevel(Cosines, p);
  if (Pair) {
    const float* C1 = CosineLevel(Cosines, p + 1);
    for (int32_t b = First; b < First + Count; b += 4 * n) {
      if constexpr (Forward)
        K::ForwardPairBlock(D, S, C, C1, b, n);
      else
        K::InversePairBlock(D, S, C, C1, b, n);
    }
  } else {
    for (int32_t b = First; b < First + Count; b += 2 * n) {
      if constexpr (Forward)
        K::ForwardBlock(D, S, C, b, n);
      else
        K::InverseBlock(D, S, C, b, n);
    }
  }
}

// The whole transform. Passes 5 ... order-1 are grouped in pairs, with pass
// 5 alone when their count is odd.
template <typename V>
struct TVectorTransform {
  using K = TVectorKernels<V>;
  static constexpr int32_t P0 = K::kFirstPassAfterTiles;

  // One tile at least; passes from P0 on are longer than the lanes.
  static constexpr int32_t kMinOrder = P0 + (V::W == 8 ? 3 : 2);
  static_assert((1 << (P0 - 1)) > V::W);

  static bool LeadingSingle(const TSinglePlan& P) { return (P.Order - P0) % 2 != 0; }

  // ---- forward: steps named by their last pass, Top -----------------------
  // The tiles write the output, and every step then works in place there.

  static int32_t FirstTop(const TSinglePlan& P) { return LeadingSingle(P) ? P0 : P0 + 1; }

  // The first pass of the step that ends with pass Top.
  static int32_t ForwardStepStart(const TSinglePlan& P, int32_t Top) {
    return LeadingSingle(P) && Top == P0 ? P0 : Top - 1;
  }

  static void ForwardStep(const TSinglePlan& P, float* F, int32_t Top, int32_t First,
                          int32_t Count) {
    const int32_t start = ForwardStepStart(P, Top);
    RunStep<true, K>(F, F, P.Cosines, start, start != Top, First, Count);
  }

  // All steps up to the one ending with Top over the block of 2^(Top+1)
  // points at First, finishing each cache-sized part before the next.
  static void ForwardDepthFirst(const TSinglePlan& P, float* F, int32_t First, int32_t Top) {
    const int32_t size = int32_t{2} << Top;
    if (size <= kRegionPoints) {
      for (int32_t top = FirstTop(P); top <= Top; top += 2)
        ForwardStep(P, F, top, First, size);
      return;
    }
    const int32_t start = ForwardStepStart(P, Top);
    const int32_t part = int32_t{1} << start; // the blocks the step combines
    if (start > P0)
      for (int32_t b = First; b < First + size; b += part)
        ForwardDepthFirst(P, F, b, start - 1);
    ForwardStep(P, F, Top, First, size);
  }

  static void Forward(const TSinglePlan& P, float* F, const float* x) {
    K::ForwardTiles(P, F, x);
    ForwardDepthFirst(P, F, 0, P.Order - 1);
  }

  // ---- inverse: steps named by their first (highest) pass, High -----------

  // The last pass of the step that starts with pass High: pairs from the
  // top, and pass P0 alone when it is left over, so that the single pass runs
  // in cache rather than as a sweep of its own through the whole array.
  static int32_t InverseStepEnd(const TSinglePlan&, int32_t High) {
    return High == P0 ? P0 : High - 1;
  }

  // The first step reads the spectrum into the buffer, the others work in
  // place there, and the tiles read it into the time block.
  static void InverseStep(const TSinglePlan& P, const float* F, int32_t High, int32_t First,
                          int32_t Count) {
    const int32_t end = InverseStepEnd(P, High);
    const float* source = High == P.Order - 1 ? F : P.Work;
    RunStep<false, K>(P.Work, source, P.Cosines, end, end != High, First, Count);
  }

  static void InverseDepthFirst(const TSinglePlan& P, const float* F, int32_t First, int32_t High) {
    const int32_t size = int32_t{2} << High;
    if (size <= kRegionPoints) {
      for (int32_t high = High; high >= P0; high = InverseStepEnd(P, high) - 1)
        InverseStep(P, F, high, First, size);
      return;
    }
    InverseStep(P, F, High, First, size);
    const int32_t end = InverseStepEnd(P, High);
    const int32_t part = int32_t{1} << end;
    if (end > P0)
      for (int32_t b = First; b < First + size; b += part)
        InverseDepthFirst(P, F, b, end - 1);
  }

  static void Inverse(const TSinglePlan& P, float* x, const float* F) {
    InverseDepthFirst(P, F, 0, P.Order - 1);
    K::InverseTiles(P, x, P.Work);
  }
};

} // namespace
