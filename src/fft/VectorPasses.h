#pragma once
// The passes after the tiles (from 6 on, or from 5 after tiles of 32 rows):
// W butterflies per vector, the mirrored indices as reversed vectors, one
// pass or two together per sweep through memory. A pass reads S storage and
// writes D storage (V's precision, or 32 bits for the inverse work area); it
// may write the array it reads. The forward passes compute in V's
// precision, the inverse passes in C's, as the inverse tiles do
// (VectorTiles.h).
//
// The scalar butterflies at the block edges repeat RealFFTStages' instead of
// calling them: their instantiation here, built for this file's instruction
// set, could be the copy the linker keeps for the plain routines.
#include <cstdint>

#include "fft/VectorOps.h"

namespace {

template <typename V, typename C = TSameLanes<V>>
struct TVectorPasses {
  using Reg = typename V::Reg;
  using Real = typename V::Real;
  using CReal = typename C::Real;
  static constexpr int32_t W = V::W;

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

  // The shortest half-block the chunks cover with their mirrors.
  static constexpr int32_t kMinHalf = 2 * W;

  // Mirror pairs from the middle out: chunk A ends at h/2 - jW, chunk B
  // starts at h/2 + jW. Covers i = 1 ... h-1; needs h >= 2W. A chunk hands
  // each output to a sink as soon as it has read all its inputs. A's outputs
  // for B wait until B is read; the middle pair shares butterfly h/2, which
  // both compute alike, so there all of A's wait.
  template <int K, typename D, typename Chunk>
  ZEZAVO_INLINE static void RunMirrored(D* Dst, int32_t h, const TSlot (&Slots)[K], Chunk chunk) {
    const auto store = [&](int32_t i, int k, Reg v) ZEZAVO_INLINE {
      if (Slots[k].Reversed)
        StoreReversed<V>(Dst + Slots[k].Offset - i - W + 1, v);
      else
        V::Store(Dst + Slots[k].Offset + i, v);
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

  // ---- one pass ------------------------------------------------------------

  template <typename D, typename S>
  static void ForwardBlock(D* Dst, const S* Src, const Real* Cos, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    const Real s0 = Src[b], sn = Src[b + n];
    Dst[b] = static_cast<D>(s0 + sn);
    Dst[b + n] = static_cast<D>(s0 - sn);
    Dst[b + h] = static_cast<D>(Src[b + h]);
    Dst[b + n + h] = static_cast<D>(Src[b + n + h]);
    const TSlot slots[4] = {
        {b, false, false}, {b + n, true, true}, {b + n, false, false}, {b + 2 * n, true, true}};
    RunMirrored(Dst, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const Reg c = V::Load(Cos + i), s = LoadReversed<V>(Cos + h - i - W + 1);
      const Reg re = V::Load(Src + b + n + i), im = V::Load(Src + b + n + h + i);
      const Reg lo = V::Load(Src + b + i), hi = V::Load(Src + b + h + i);
      const Reg v = V::Sub(V::Mul(re, c), V::Mul(im, s));
      const Reg w = V::Add(V::Mul(re, s), V::Mul(im, c));
      out(0, V::Add(lo, v));
      out(1, V::Sub(lo, v));
      out(2, V::Add(w, hi));
      out(3, V::Sub(w, hi));
    });
  }

  template <typename D, typename S>
  static void InverseBlock(D* Dst, const S* Src, const CReal* Cos, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    const CReal s0 = Src[b], sn = Src[b + n];
    Dst[b] = static_cast<D>(s0 + sn);
    Dst[b + n] = static_cast<D>(s0 - sn);
    Dst[b + h] = static_cast<D>(2 * static_cast<CReal>(Src[b + h]));
    Dst[b + n + h] = static_cast<D>(2 * static_cast<CReal>(Src[b + n + h]));
    const TSlot slots[4] = {
        {b, false, false}, {b + h, false, true}, {b + n, false, false}, {b + n + h, false, true}};
    RunMirrored(Dst, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const auto c = C::Load(Cos + i), s = C::LoadReversed(Cos + h - i - W + 1);
      const Reg a = V::Load(Src + b + i), a2 = LoadReversed<V>(Src + b + n - i - W + 1);
      const Reg e = V::Load(Src + b + n + i), e2 = LoadReversed<V>(Src + b + 2 * n - i - W + 1);
      out(0, V::Add(a, a2));
      out(1, V::Sub(e, e2));
      const auto vr = C::Sub(C::Widen(a), C::Widen(a2)), vi = C::Add(C::Widen(e), C::Widen(e2));
      out(2, C::Narrow(C::Add(C::Mul(vr, c), C::Mul(vi, s))));
      out(3, C::Narrow(C::Sub(C::Mul(vi, c), C::Mul(vr, s))));
    });
  }

  // ---- passes p and p+1 together -------------------------------------------
  // Butterfly i of pass p in the two halves of a block of 4n feeds
  // butterflies i and n - i of pass p+1, so a chunk reads 8 and stores 8
  // vectors with pass p's results kept in registers (as D would hold them).

  template <typename D, typename S>
  static void ForwardPairBlock(D* Dst, const S* Src, const Real* Cos, const Real* Cos1, int32_t b,
                               int32_t n) {
    const int32_t h = n / 2;
    ForwardPairEdges(Dst, Src, Cos1, b, n);
    const TSlot slots[8] = {{b, false, false},         {b + 2 * n, true, true},
                            {b + 2 * n, false, false}, {b + 4 * n, true, true},
                            {b + n, true, true},       {b + n, false, false},
                            {b + 3 * n, true, true},   {b + 3 * n, false, false}};
    RunMirrored(Dst, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      const Reg c = V::Load(Cos + i), s = LoadReversed<V>(Cos + h - i - W + 1);
      // Pass p: T[bs+i], T[bs+n+i], T[bs+n-i], T[bs+2n-i].
      Reg lo[2], hi[2], loR[2], hiR[2];
      ZEZAVO_UNROLL
      for (int half = 0; half < 2; ++half) {
        const S* in = Src + b + half * 2 * n;
        const Reg re = V::Load(in + n + i), im = V::Load(in + n + h + i);
        const Reg l = V::Load(in + i), u = V::Load(in + h + i);
        const Reg v = V::Sub(V::Mul(re, c), V::Mul(im, s));
        const Reg w = V::Add(V::Mul(re, s), V::Mul(im, c));
        lo[half] = Keep<D, V>(V::Add(l, v));
        loR[half] = Keep<D, V>(V::Sub(l, v));
        hi[half] = Keep<D, V>(V::Add(w, u));
        hiR[half] = Keep<D, V>(V::Sub(w, u));
      }
      const Reg c1 = V::Load(Cos1 + i), s1 = LoadReversed<V>(Cos1 + n - i - W + 1);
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
  template <typename D, typename S>
  static void ForwardPairEdges(D* Dst, const S* Src, const Real* Cos1, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    // Per half, as pass p stores them: T[bs], T[bs+n], T[bs+h], T[bs+n+h].
    D t[2][4];
    ZEZAVO_UNROLL
    for (int half = 0; half < 2; ++half) {
      const int32_t bs = b + half * 2 * n;
      const Real s0 = Src[bs], sn = Src[bs + n];
      t[half][0] = static_cast<D>(s0 + sn);
      t[half][1] = static_cast<D>(s0 - sn);
      t[half][2] = static_cast<D>(Src[bs + h]);
      t[half][3] = static_cast<D>(Src[bs + n + h]);
    }
    const Real t00 = t[0][0], t10 = t[1][0];
    Dst[b] = static_cast<D>(t00 + t10);
    Dst[b + 2 * n] = static_cast<D>(t00 - t10);
    Dst[b + n] = t[0][1];
    Dst[b + 3 * n] = t[1][1];
    const Real c = Cos1[h], s = Cos1[n - h];
    const Real lo = t[0][2], hi = t[0][3], re = t[1][2], im = t[1][3];
    const Real v = re * c - im * s;
    Dst[b + h] = static_cast<D>(lo + v);
    Dst[b + 2 * n - h] = static_cast<D>(lo - v);
    const Real w = re * s + im * c;
    Dst[b + 2 * n + h] = static_cast<D>(w + hi);
    Dst[b + 4 * n - h] = static_cast<D>(w - hi);
  }

  // Inverse passes p+1 and p: butterflies i and n - i of pass p+1 feed
  // butterfly i of pass p in both halves.
  template <typename D, typename S>
  static void InversePairBlock(D* Dst, const S* Src, const CReal* Cos, const CReal* Cos1, int32_t b,
                               int32_t n) {
    const int32_t h = n / 2;
    InversePairEdges(Dst, Src, Cos1, b, n);
    const TSlot slots[8] = {{b, false, false},         {b + h, false, true},
                            {b + n, false, false},     {b + n + h, false, true},
                            {b + 2 * n, false, false}, {b + 2 * n + h, false, true},
                            {b + 3 * n, false, false}, {b + 3 * n + h, false, true}};
    RunMirrored(Dst, h, slots, [&](int32_t i, auto&& out) ZEZAVO_INLINE {
      // Pass p+1, butterflies i and n - i (the sums now, the rotations later).
      const Reg a = V::Load(Src + b + i), a2 = LoadReversed<V>(Src + b + 2 * n - i - W + 1);
      const Reg e = V::Load(Src + b + 2 * n + i);
      const Reg e2 = LoadReversed<V>(Src + b + 4 * n - i - W + 1);
      const Reg m = LoadReversed<V>(Src + b + n - i - W + 1), m2 = V::Load(Src + b + n + i);
      const Reg f = LoadReversed<V>(Src + b + 3 * n - i - W + 1), f2 = V::Load(Src + b + 3 * n + i);
      const Reg t0 = Keep<D, V>(V::Add(a, a2)), t1 = Keep<D, V>(V::Sub(e, e2));
      const auto vr = C::Sub(C::Widen(a), C::Widen(a2)), vi = C::Add(C::Widen(e), C::Widen(e2));
      const Reg r0 = Keep<D, V>(V::Add(m, m2)), r1 = Keep<D, V>(V::Sub(f, f2));
      const auto wr = C::Sub(C::Widen(m), C::Widen(m2)), wi = C::Add(C::Widen(f), C::Widen(f2));
      const auto c = C::Load(Cos + i), s = C::LoadReversed(Cos + h - i - W + 1);
      // Pass p, butterfly i of each half: T[bs+i], T[bs+n-i], T[bs+n+i],
      // T[bs+2n-i].
      const auto half = [&](int k, Reg x, Reg x2, Reg y, Reg y2) ZEZAVO_INLINE {
        out(k, V::Add(x, x2));
        out(k + 1, V::Sub(y, y2));
        const auto ur = C::Sub(C::Widen(x), C::Widen(x2)), ui = C::Add(C::Widen(y), C::Widen(y2));
        out(k + 2, C::Narrow(C::Add(C::Mul(ur, c), C::Mul(ui, s))));
        out(k + 3, C::Narrow(C::Sub(C::Mul(ui, c), C::Mul(ur, s))));
      };
      half(0, t0, r0, t1, r1);
      const auto c1 = C::Load(Cos1 + i), s1 = C::LoadReversed(Cos1 + n - i - W + 1);
      // Butterfly n - i takes the cosine and sine in swapped places.
      const auto kept = [](auto v) ZEZAVO_INLINE { return Keep<D, V>(C::Narrow(v)); };
      half(4, kept(C::Add(C::Mul(vr, c1), C::Mul(vi, s1))),
           kept(C::Add(C::Mul(wr, s1), C::Mul(wi, c1))),
           kept(C::Sub(C::Mul(vi, c1), C::Mul(vr, s1))),
           kept(C::Sub(C::Mul(wi, s1), C::Mul(wr, c1))));
    });
  }

  template <typename D, typename S>
  static void InversePairEdges(D* Dst, const S* Src, const CReal* Cos1, int32_t b, int32_t n) {
    const int32_t h = n / 2;
    const auto in = [&](int32_t k) -> CReal { return Src[b + k]; };
    // Per half, as pass p+1 stores them: T[bs], T[bs+n], T[bs+h], T[bs+n+h].
    D t[2][4];
    t[0][0] = static_cast<D>(in(0) + in(2 * n));
    t[1][0] = static_cast<D>(in(0) - in(2 * n));
    t[0][1] = static_cast<D>(2 * in(n));
    t[1][1] = static_cast<D>(2 * in(3 * n));
    const CReal c = Cos1[h], s = Cos1[n - h];
    const CReal a = in(h), a2 = in(2 * n - h), e = in(2 * n + h), e2 = in(4 * n - h);
    t[0][2] = static_cast<D>(a + a2);
    t[0][3] = static_cast<D>(e - e2);
    const CReal vr = a - a2, vi = e + e2;
    t[1][2] = static_cast<D>(vr * c + vi * s);
    t[1][3] = static_cast<D>(vi * c - vr * s);
    ZEZAVO_UNROLL
    for (int half = 0; half < 2; ++half) {
      D* out = Dst + b + half * 2 * n;
      const CReal u0 = t[half][0], u1 = t[half][1], u2 = t[half][2], u3 = t[half][3];
      out[0] = static_cast<D>(u0 + u1);
      out[n] = static_cast<D>(u0 - u1);
      out[h] = static_cast<D>(2 * u2);
      out[n + h] = static_cast<D>(2 * u3);
    }
  }
};

} // namespace
