// Built with -mavx2; called only where the processor has AVX2.
#include <immintrin.h>

#include "asio/drivers/SpectrumProductsKernels.h"
#include "asio/drivers/SpectrumProductsPass.h"

namespace {
struct TAvx2Lanes {
  using Reg = __m256;
  static constexpr TFrame W = 8;
  static Reg Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, Reg v) { _mm256_storeu_ps(p, v); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_ps(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_ps(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm256_mul_ps(a, b); }
};
} // namespace

void AddProductsAvx2(float* Sum, const float* X, const float* H, TFrame Half, TFrame From,
                     TFrame To) {
  AddProductsPass<TAvx2Lanes>(Sum, X, H, Half, From, To);
}
