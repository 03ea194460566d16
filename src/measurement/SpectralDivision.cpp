#include "measurement/SpectralDivision.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fft/VectorChoice.h"
#include "measurement/BackgroundTask.h"
#include "measurement/MeasurementError.h"
#include "measurement/SpectralBins.h"

int32_t DeconvolutionLength(TFrame E, TFrame R) {
  if (E <= 0) throw std::invalid_argument("The excitation is empty: nothing to deconvolve with.");
  const TFrame need = 2 * std::max(E, R);
  if (need > (TFrame{1} << 30))
    throw EMeasurementError(TMeasurementErrorCode::meRecordingTooLong,
                            "The recording is too long to deconvolve (" + std::to_string(R) +
                                " samples): ",
                            {TMeasurementSetting::msMaximumLength, TSettingChange::scLower}, ".");
  return static_cast<int32_t>(std::bit_ceil(static_cast<uint64_t>(need)));
}

void DivideBinsPlain(float* Y, const float* X, std::size_t H, std::size_t First, std::size_t Last) {
  for (std::size_t k = First; k < Last; ++k)
    DivideBin(Y, X, H, k);
}

TBinDivision BestBinDivision() {
#if defined(__x86_64__)
  static const TBinDivision best =
      ProcessVectorChoice().Set >= TVectorSet::Avx2 ? DivideBinsAvx2 : DivideBinsPlain;
  return best;
#else
  return DivideBinsPlain;
#endif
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
  const TBinDivision divide = BestBinDivision();
  if (h < kSharedDivisionBins) {
    divide(Y.data(), X.data(), h, 1, h);
    return;
  }
  // Bins are independent: a worker divides the lower half meanwhile.
  const std::size_t middle = h / 2;
  TBackgroundTask lower([&] { divide(Y.data(), X.data(), h, 1, middle); });
  divide(Y.data(), X.data(), h, middle, h);
  lower.Wait();
}
