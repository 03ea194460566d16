#pragma once
// What the vector kernels share. V is a lane type (Sse2Lanes.h, Avx2Lanes.h,
// Avx512Lanes.h): W lanes of Real (float or double) in Reg, with Load and
// Store for each storage type it works on, Reverse, Add, Sub, Mul, Set1 and
// Transpose (W x W, in place); float lanes also name their Double lanes and
// convert to and from them (WidenLow, WidenHigh, Narrow), double lanes
// round to 32 bits (RoundToFloat).
//
// Anonymous, like the lanes: every file compiled for its own instruction set
// gets its own copy, and none leaks into code built for another processor.
#include <cstdint>

#include "fft/VectorInline.h"

namespace {

// Level p of the cosine table: entry j is cos(j*pi/2^p).
template <typename Real>
const Real* CosineLevel(const Real* Table, int32_t p) {
  return Table + ((int32_t{1} << (p - 1)) - 4);
}

template <typename V, typename T>
inline ZEZAVO_INLINE typename V::Reg LoadReversed(const T* p) {
  return V::Reverse(V::Load(p));
}

template <typename V, typename T>
inline ZEZAVO_INLINE void StoreReversed(T* p, typename V::Reg v) {
  V::Store(p, V::Reverse(v));
}

// v as a storage of type T holds it. The plain routines store every stage,
// so a value kept in a register between two stages must be rounded as the
// store would: to 32 bits when 64-bit lanes work on 32-bit storage.
template <typename T, typename V>
inline ZEZAVO_INLINE typename V::Reg Keep(typename V::Reg v) {
  if constexpr (sizeof(T) < sizeof(typename V::Real))
    return V::RoundToFloat(v);
  else
    return v;
}

// The 64-bit arithmetic of the products by sqrt(2)/2: float lanes widen to a
// pair of their Double lanes; double lanes compute in 64 bits already.
template <typename V, bool = sizeof(typename V::Real) == sizeof(double)>
struct TWide {
  using Reg = typename V::Reg;
  using D = typename V::Double;
  struct Wide {
    typename D::Reg Low, High;
  };
  static Wide Widen(Reg v) { return {V::WidenLow(v), V::WidenHigh(v)}; }
  static Reg Narrow(Wide v) { return V::Narrow(v.Low, v.High); }
  static Wide WAdd(Wide a, Wide b) { return {D::Add(a.Low, b.Low), D::Add(a.High, b.High)}; }
  static Wide WSub(Wide a, Wide b) { return {D::Sub(a.Low, b.Low), D::Sub(a.High, b.High)}; }
  static Wide WMul(Wide a, Wide b) { return {D::Mul(a.Low, b.Low), D::Mul(a.High, b.High)}; }
  static Wide WSet1(double v) { return {D::Set1(v), D::Set1(v)}; }
};

template <typename V>
struct TWide<V, true> {
  using Reg = typename V::Reg;
  static Reg Widen(Reg v) { return v; }
  static Reg Narrow(Reg v) { return v; }
  static Reg WAdd(Reg a, Reg b) { return V::Add(a, b); }
  static Reg WSub(Reg a, Reg b) { return V::Sub(a, b); }
  static Reg WMul(Reg a, Reg b) { return V::Mul(a, b); }
  static Reg WSet1(double v) { return V::Set1(v); }
};

} // namespace
