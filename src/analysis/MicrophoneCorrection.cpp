#include "analysis/MicrophoneCorrection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/MinimumPhase.h"
#include "fft/FFTRealDouble.h"

namespace {
int32_t TransformLengthFor(std::size_t Samples) {
  int32_t length = kMicrophoneCorrectionLeastTransform;
  while (static_cast<std::size_t>(length) < 2 * Samples)
    length *= 2;
  return length;
}

// The correction's phase per bin 0 ... N/2, radians: the inverse of the
// microphone's.
TDoubleArray CorrectionPhase(const TDoubleArray& Magnitude, double Rate, int32_t N,
                             const TMicrophoneCalibration& Calibration, TFFTRealDouble& FFT) {
  const int32_t half = N / 2;
  TDoubleArray phase(half + 1, 0.0);
  if (!Calibration.PhasesDeg.empty()) {
    for (int32_t k = 1; k <= half; ++k)
      phase[k] = -CalibrationPhaseDeg(Calibration, k * Rate / N) * std::numbers::pi / 180;
    return phase;
  }
  // A linear-phase response of the correction's magnitude, centred in the
  // block so that the tool's zero padding does not cut it: the tool reads
  // only the magnitude, whatever the delay.
  TDoubleArray spectrum(N, 0.0), centred(N);
  std::copy(Magnitude.begin(), Magnitude.end(), spectrum.begin());
  FFT.InverseTransform(spectrum, centred);
  std::rotate(centred.begin(), centred.begin() + half, centred.end());
  for (double& v : centred)
    v /= N;
  const TMinimumPhase minimum = MinimumPhaseOf(centred, N);
  return minimum.Phase;
}
} // namespace

void DivideOutMicrophone(std::span<float> Response, double Rate,
                         const TMicrophoneCalibration& Calibration) {
  if (Response.empty()) return;
  const int32_t N = TransformLengthFor(Response.size());
  const int32_t half = N / 2;
  TFFTRealDouble fft(N);
  TDoubleArray magnitude(half + 1);
  for (int32_t k = 0; k <= half; ++k)
    magnitude[k] = std::pow(10.0, -CalibrationLevelDB(Calibration, k * Rate / N) / 20);
  const TDoubleArray phase = CorrectionPhase(magnitude, Rate, N, Calibration, fft);

  TDoubleArray x(N, 0.0), F(N);
  std::copy(Response.begin(), Response.end(), x.begin());
  fft.ForwardTransform(F, x);
  // Packed: Re at k, -Im at half + k.
  F[0] *= magnitude[0];
  F[half] *= magnitude[half] * std::cos(phase[half]);
  for (int32_t k = 1; k < half; ++k) {
    const double re = F[k], im = -F[half + k];
    const double cr = magnitude[k] * std::cos(phase[k]), ci = magnitude[k] * std::sin(phase[k]);
    F[k] = re * cr - im * ci;
    F[half + k] = -(re * ci + im * cr);
  }
  fft.InverseTransform(F, x);
  for (std::size_t i = 0; i < Response.size(); ++i)
    Response[i] = static_cast<float>(x[i] / N);
}
