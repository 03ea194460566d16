#pragma once
// The loop of SpectrumProductsKernels.h over any vector width. Each
// including file compiles it with its own instruction set, hence the
// anonymous namespace. Lanes gives W floats: Reg, Load, Store, Add, Sub, Mul.
#include "signal/Frames.h"

namespace {

// With re = Re and s = -Im: Re(XH) = xr hr - xs hs, -Im(XH) = xr hs + xs hr.
template <typename Lanes>
void AddProductsPass(float* Sum, const float* X, const float* H, TFrame Half, TFrame From,
                     TFrame To) {
  using L = Lanes;
  float* sr = Sum;
  float* ss = Sum + Half;
  const float *xr = X, *xs = X + Half, *hr = H, *hs = H + Half;
  TFrame k = From;
  for (; k + L::W <= To; k += L::W) {
    const typename L::Reg a = L::Load(xr + k), b = L::Load(xs + k);
    const typename L::Reg c = L::Load(hr + k), d = L::Load(hs + k);
    const typename L::Reg re = L::Sub(L::Mul(a, c), L::Mul(b, d));
    const typename L::Reg im = L::Add(L::Mul(a, d), L::Mul(b, c));
    L::Store(sr + k, L::Add(L::Load(sr + k), re));
    L::Store(ss + k, L::Add(L::Load(ss + k), im));
  }
  for (; k < To; ++k) {
    sr[k] += xr[k] * hr[k] - xs[k] * hs[k];
    ss[k] += xr[k] * hs[k] + xs[k] * hr[k];
  }
}

} // namespace
