#pragma once
// What the vector kernels share. V is a lane type (Sse2Lanes.h, Avx2Lanes.h,
// Avx512Lanes.h): W lanes of Real (float or double) in Reg, with Load and
// Store for each storage type it works on, Reverse, Add, Sub, Mul, Set1 and
// Transpose (W x W, in place). Float lanes also name the double lanes of
// their halves (Double) and convert to and from them (WidenLow, WidenHigh,
// Narrow); double lanes round to 32 bits (RoundToFloat), and some name the
// float lanes of their count (Float) and convert to and from them
// (FromFloat, ToFloat). The arithmetic types below (TSameLanes, TPairLanes,
// TWidened) compute over lanes in a given precision.
//
// Anonymous, like the lanes: every file compiled for its own instruction set
// gets its own copy, and none leaks into code built for another processor.
#include <cstdint>
#include <type_traits>

#include "fft/FFTConstants.h"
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

// Arithmetic in the precision of lanes V, on their own vectors.
template <typename V>
struct TSameLanes {
  using Lanes = V;
  using Real = typename V::Real;
  using Reg = typename V::Reg;
  static Reg Widen(Reg v) { return v; }
  static Reg Narrow(Reg v) { return v; }
  static Reg Add(Reg a, Reg b) { return V::Add(a, b); }
  static Reg Sub(Reg a, Reg b) { return V::Sub(a, b); }
  static Reg Mul(Reg a, Reg b) { return V::Mul(a, b); }
  static Reg Set1(Real v) { return V::Set1(v); }
  static Reg Load(const Real* p) { return V::Load(p); }
  static Reg LoadReversed(const Real* p) { return V::Reverse(V::Load(p)); }
};

// Arithmetic in 64 bits over float lanes V, each vector as a pair of V's
// Double lanes: the products by sqrt(2)/2 of the 32-bit transform.
template <typename V>
struct TPairLanes {
  using Lanes = V;
  using Real = double;
  using D = typename V::Double;
  struct Reg {
    typename D::Reg Low, High;
  };
  static Reg Widen(typename V::Reg v) { return {V::WidenLow(v), V::WidenHigh(v)}; }
  static typename V::Reg Narrow(Reg v) { return V::Narrow(v.Low, v.High); }
  static Reg Add(Reg a, Reg b) { return {D::Add(a.Low, b.Low), D::Add(a.High, b.High)}; }
  static Reg Sub(Reg a, Reg b) { return {D::Sub(a.Low, b.Low), D::Sub(a.High, b.High)}; }
  static Reg Mul(Reg a, Reg b) { return {D::Mul(a.Low, b.Low), D::Mul(a.High, b.High)}; }
  static Reg Set1(double v) { return {D::Set1(v), D::Set1(v)}; }
};

// Arithmetic in 64 bits over the float lanes of as many lanes as double
// lanes DV (DV::Float): each float vector widens to one of DV in a single
// conversion, and Narrow rounds back to 32 bits as a store would.
template <typename DV>
struct TWidened : TSameLanes<DV> {
  using Lanes = typename DV::Float;
  static typename DV::Reg Widen(typename Lanes::Reg v) { return DV::FromFloat(v); }
  static typename Lanes::Reg Narrow(typename DV::Reg v) { return DV::ToFloat(v); }
};

// 64-bit arithmetic over lanes V.
template <typename V>
using TWide =
    std::conditional_t<sizeof(typename V::Real) == sizeof(double), TSameLanes<V>, TPairLanes<V>>;

// v * sqrt(2)/2 for arithmetic C: the product in 64 bits, rounded to C's
// precision.
template <typename C>
inline ZEZAVO_INLINE typename C::Reg RootHalf(typename C::Reg v) {
  if constexpr (sizeof(typename C::Real) == sizeof(double)) {
    return C::Mul(v, C::Set1(kSqrt2Half));
  } else {
    using X = TWide<typename C::Lanes>;
    return X::Narrow(X::Mul(X::Widen(v), X::Set1(kSqrt2Half)));
  }
}

} // namespace
