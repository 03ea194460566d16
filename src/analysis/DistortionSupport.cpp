#include "analysis/DistortionSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "analysis/ImpulseOnset.h"
#include "fft/FFTRealSingle.h"

namespace {
// H1 must stand this far above the noise (power ratio, 10 dB).
constexpr double kAboveNoise = 10.0;
// Fresnel times between the sweep's start and a supported harmonic: kept
// values stay within about 0.4 dB in sync sweeps of 2^16 to 2^18 samples at
// 44.1 and 96 kHz; the first dropped ones were up to 2.4 dB off.
constexpr double kFresnelTimes = 4.0;
// The noise segment must hold this many samples for a spectrum.
constexpr std::size_t kShortestNoise = 64;

TFrame Arrival(const TCutResponse& Linear) {
  if (static_cast<std::size_t>(Linear.Lead) >= Linear.Samples.size()) return 0;
  return ImpulseOnset(
      std::span<const float>(Linear.Samples).subspan(static_cast<std::size_t>(Linear.Lead)));
}

// L in samples from H2's window: it ends at arrival + floor(L ln 2 / 2).
double WindowRateConstant(const THarmonicResponses& Responses, TFrame Arrival) {
  if (Responses.Harmonics.empty()) return 0.0;
  const TCutResponse& h2 = Responses.Harmonics.front();
  const auto after =
      static_cast<double>(static_cast<TFrame>(h2.Samples.size()) - h2.Lead - 1 - Arrival);
  return after > 0.0 ? 2.0 * (after + 0.5) / std::log(2.0) : 0.0;
}
} // namespace

std::string DistortionGapText(uint8_t Gaps) {
  std::string text;
  const auto add = [&](uint8_t Bit, const char* Reason) {
    if (Gaps & Bit) text += (text.empty() ? "" : "; ") + std::string(Reason);
  };
  add(dgH1UnderNoise, "H1 under the noise");
  add(dgSweepStart, "too near the sweep's start");
  add(dgHalfRate, "harmonics above 90 % of half the rate");
  return text;
}

TDistortionSupport::TDistortionSupport(const THarmonicResponses& Responses, double Start)
    : FRate(Responses.SampleRate), FStart(Start) {
  const TCutResponse& linear = Responses.Linear;
  const TFrame arrival = Arrival(linear);
  if (FRate > 0.0) FRateConstant = WindowRateConstant(Responses, arrival) / FRate;
  // The third quarter of what follows the arrival: late, and not yet in the
  // end's fade.
  const std::size_t n = linear.Samples.size();
  const auto from = static_cast<std::size_t>(linear.Lead + arrival);
  const std::size_t m = n > from ? (n - from) / 4 : 0;
  if (m < kShortestNoise || !(FRate > 0.0)) return;
  const std::size_t length = std::bit_ceil(m);
  std::vector<float> block(length, 0.0f), spectrum(length);
  std::copy_n(linear.Samples.begin() + static_cast<std::ptrdiff_t>(from + 2 * m), m, block.begin());
  TFFTRealSingle fft(static_cast<int32_t>(length));
  fft.ForwardTransform(spectrum, block);
  const std::size_t h = length / 2;
  FNoiseSums.assign(h + 2, 0.0);
  for (std::size_t k = 0; k <= h; ++k) {
    const double re = spectrum[k], im = k == 0 || k == h ? 0.0 : spectrum[h + k];
    FNoiseSums[k + 1] = FNoiseSums[k] + re * re + im * im;
  }
  FBinWidth = FRate / static_cast<double>(length);
  FScale = static_cast<double>(n) / static_cast<double>(m);
}

double TDistortionSupport::NoisePower(double Frequency) const {
  if (FNoiseSums.empty()) return 0.0;
  const std::size_t last = FNoiseSums.size() - 2;
  const double third = std::pow(2.0, 1.0 / 6.0);
  const auto bin = [&](double F) {
    return static_cast<std::size_t>(std::clamp(F / FBinWidth, 0.0, static_cast<double>(last)));
  };
  const std::size_t centre = bin(Frequency);
  const std::size_t lo = std::min(bin(Frequency / third), centre > 0 ? centre - 1 : 0);
  const std::size_t hi = std::max(bin(Frequency * third + FBinWidth), std::min(centre + 1, last));
  return (FNoiseSums[hi + 1] - FNoiseSums[lo]) / static_cast<double>(hi - lo + 1) * FScale;
}

bool TDistortionSupport::H1AboveNoise(double Frequency, double H1) const {
  return H1 * H1 >= kAboveNoise * NoisePower(Frequency);
}

bool TDistortionSupport::PastSweepStart(int Order, double Frequency) const {
  if (!(FRateConstant > 0.0)) return true;
  if (!(Frequency > FStart)) return false;
  return std::sqrt(FRateConstant * Order * Frequency) * std::log(Frequency / FStart) >=
         kFresnelTimes;
}

bool TDistortionSupport::BelowHalfRate(int Order, double Frequency) const {
  return Order * Frequency <= kHighestHarmonicFraction * FRate / 2.0;
}
