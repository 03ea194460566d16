#include "asio/drivers/MemorylessNonlinearity.h"

#include <algorithm>

void TMemorylessNonlinearity::Prepare(const std::vector<double>& Coefficients) {
  FCoefficients.fill(0.0);
  FCount = 0;
  const int count = std::min(static_cast<int>(Coefficients.size()), kMemorylessMaxCoefficients);
  for (int i = 0; i < count; ++i) {
    FCoefficients[static_cast<std::size_t>(i)] = Coefficients[static_cast<std::size_t>(i)];
    if (Coefficients[static_cast<std::size_t>(i)] != 0.0) FCount = i + 1;
  }
}

void TMemorylessNonlinearity::Apply(float* Block, int32_t Count) const {
  if (FCount == 0) return;
  for (int32_t j = 0; j < Count; ++j) {
    const double u = Block[j];
    // Horner: u + u^2 (a2 + u (a3 + u (a4 + ...))).
    double inner = FCoefficients[static_cast<std::size_t>(FCount - 1)];
    for (int i = FCount - 2; i >= 0; --i)
      inner = inner * u + FCoefficients[static_cast<std::size_t>(i)];
    Block[j] = static_cast<float>(u + u * u * inner);
  }
}
