#pragma once
// The simulated device's distortion: y = u + a2 u^2 + a3 u^3 + ... applied
// to each sample, with no memory, so that the harmonics of a sine of
// amplitude A have closed forms (for y = u + a2 u^2 + a3 u^3: H1 = A +
// 3/4 a3 A^3, H2 = 1/2 a2 A^2, H3 = 1/4 a3 A^3). It works on the samples as
// they are: products above half the rate fold back, as no converter filters
// them here.
//
// Prepare on the window thread; Apply on the device's thread, where it
// neither allocates nor locks.
#include <array>
#include <cstdint>
#include <vector>

// a2 ... a9: up to the ninth power, the highest harmonic the analysis cuts.
inline constexpr int kMemorylessMaxCoefficients = 8;

class TMemorylessNonlinearity {
public:
  // Coefficients are a2, a3, ...: at most kMemorylessMaxCoefficients (the
  // settings check that); trailing zeros cost nothing. Empty: y = u.
  void Prepare(const std::vector<double>& Coefficients);
  bool Linear() const { return FCount == 0; }
  // Block[0 .. Count) := the polynomial of each sample, evaluated in double.
  void Apply(float* Block, int32_t Count) const;

private:
  std::array<double, kMemorylessMaxCoefficients> FCoefficients{};
  int FCount = 0; // coefficients up to the last non-zero one
};
