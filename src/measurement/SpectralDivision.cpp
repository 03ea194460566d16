#include "measurement/SpectralDivision.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

int32_t DeconvolutionLength(TFrame E, TFrame R) {
  if (E <= 0) throw std::invalid_argument("The excitation is empty: nothing to deconvolve with.");
  const TFrame need = 2 * std::max(E, R);
  if (need > (TFrame{1} << 30))
    throw std::invalid_argument("The recording is too long to deconvolve (" + std::to_string(R) +
                                " samples): set a shorter \"Max. Length\".");
  return static_cast<int32_t>(std::bit_ceil(static_cast<uint64_t>(need)));
}

namespace {
inline float Finite(float Value) {
  return std::isfinite(Value) ? Value : 0.0f;
}
} // namespace

void DivideSpectra(std::span<float> Y, std::span<const float> X) {
  const std::size_t n = Y.size();
  if (X.size() != n || n < 2)
    throw std::invalid_argument("spectra of different or too small lengths");
  const std::size_t h = n / 2;
  Y[0] = X[0] != 0.0f ? Finite(Y[0] / X[0]) : 0.0f;
  Y[h] = X[h] != 0.0f ? Finite(Y[h] / X[h]) : 0.0f;
  for (std::size_t k = 1; k < h; ++k) {
    const float a = Y[k], b = Y[h + k], c = X[k], d = X[h + k];
    const auto den = static_cast<float>(static_cast<double>(c) * c + static_cast<double>(d) * d);
    if (den == 0.0f) {
      Y[k] = 0.0f;
      Y[h + k] = 0.0f;
      continue;
    }
    const auto re =
        static_cast<float>((static_cast<double>(a) * c + static_cast<double>(b) * d) / den);
    const auto im =
        static_cast<float>((static_cast<double>(b) * c - static_cast<double>(a) * d) / den);
    if (std::isfinite(re) && std::isfinite(im)) {
      Y[k] = re;
      Y[h + k] = im;
    } else {
      Y[k] = 0.0f;
      Y[h + k] = 0.0f;
    }
  }
}
