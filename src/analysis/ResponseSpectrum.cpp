#include "analysis/ResponseSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "analysis/PhaseTools.h"
#include "analysis/ResponseErrors.h"
#include "fft/FFTRealDouble.h"
#include "signal/NumberFormat.h"

namespace {
void CheckSettings(double Rate, const TSpectrumSettings& Settings) {
  if (!std::isfinite(Rate) || Rate <= 0)
    throw EResponseSettingsError("A sample rate of " + FloatToStrGeneral(Rate, 10) +
                                 " Hz makes no frequency axis: give a rate above 0 Hz.");
  if (Settings.Gate) CheckGate(*Settings.Gate);
  if (Settings.Delay.Mode == TDelayMode::dmSamples && !std::isfinite(Settings.Delay.Samples))
    throw EResponseSettingsError("The delay to remove must be a number of samples.");
}

// The response in double precision, checked sample by sample.
TDoubleArray CheckedSamples(std::span<const float> Response) {
  if (Response.empty())
    throw EResponseInputError("The response has no samples: measure one first.");
  TDoubleArray samples(Response.begin(), Response.end());
  for (std::size_t n = 0; n < samples.size(); ++n)
    if (!std::isfinite(samples[n]))
      throw EResponseInputError("Sample " + std::to_string(n) +
                                " of the response is not a finite number: the file is damaged or "
                                "holds no impulse response; measure again.");
  if (std::all_of(samples.begin(), samples.end(), [](double v) { return v == 0; }))
    throw EResponseInputError("The response is silent (every sample is 0): measure again, or "
                              "choose the channel that holds it.");
  return samples;
}

// Twice the samples, and bins at most 1 Hz apart for rates up to the
// longest transform's length.
int32_t TransformLengthFor(TFrame Samples, double Rate) {
  const double longest = 2.0 * static_cast<double>(kLongestAnalysedResponse);
  const double wanted = std::max(2.0 * static_cast<double>(Samples), std::min(Rate, longest));
  int32_t length = 1;
  while (length < wanted)
    length *= 2;
  return length;
}
} // namespace

TResponseSpectrum PrepareResponseSpectrum(std::span<const float> Response, double Rate,
                                          const TSpectrumSettings& Settings) {
  CheckSettings(Rate, Settings);
  TDoubleArray samples = CheckedSamples(Response);
  TResponseSpectrum spectrum;
  spectrum.Rate = Rate;
  if (Settings.Gate) {
    const TGate placed = PlacedGate(*Settings.Gate, Response, Rate);
    const double responseMs = 1000.0 * static_cast<double>(samples.size()) / Rate;
    samples = GatedResponse(samples, Rate, placed);
    if (std::all_of(samples.begin(), samples.end(), [](double v) { return v == 0; }))
      throw EResponseInputError("The gate passes only silence: place it over the direct sound.");
    spectrum.GateStartMs = placed.StartMs;
    spectrum.GateCoveredMs = std::min(placed.LengthMs, responseMs - placed.StartMs);
    spectrum.GateLowestFrequency = 1000 / spectrum.GateCoveredMs;
  }
  const auto analysed = static_cast<TFrame>(samples.size());
  if (analysed > kLongestAnalysedResponse)
    throw EResponseInputError("The response has " + std::to_string(analysed) +
                              " samples; the frequency response takes at most " +
                              std::to_string(kLongestAnalysedResponse) +
                              ": gate it, or trim it (sox IN OUT trim 0 SECONDS).");
  spectrum.AnalysedSamples = analysed;
  spectrum.PeakSample = PeakSample(samples);
  spectrum.RemovedDelay = Settings.Delay.Mode == TDelayMode::dmAuto
                              ? static_cast<double>(spectrum.PeakSample)
                          : Settings.Delay.Mode == TDelayMode::dmSamples ? Settings.Delay.Samples
                                                                         : 0.0;

  // H and Hn, the transform of n h[n]: dH / d omega = -j Hn, so Hn_k / H_k
  // is tau_k + j d ln|H| / d omega at bin k, the group delay in samples exact
  // at each bin with no phase to unwrap first.
  const int32_t N = TransformLengthFor(analysed, Rate), half = N / 2;
  spectrum.TransformLength = N;
  TFFTRealDouble fft(N);
  TDoubleArray x(N, 0.0), H(N), Hn(N), Hnn(N);
  std::copy(samples.begin(), samples.end(), x.begin());
  fft.ForwardTransform(H, x);
  for (TFrame n = 0; n < analysed; ++n)
    x[n] *= static_cast<double>(n);
  fft.ForwardTransform(Hn, x);
  for (TFrame n = 0; n < analysed; ++n)
    x[n] *= static_cast<double>(n);
  fft.ForwardTransform(Hnn, x);

  const int32_t bins = spectrum.Bins();
  spectrum.Response.resize(bins);
  spectrum.Power.resize(bins);
  spectrum.GroupDelay.resize(bins);
  spectrum.LogMagnitudeSlope.resize(bins);
  spectrum.WeightedDelaySlope.resize(bins);
  spectrum.UnwrappedPhase.resize(bins);
  TDoubleArray hz(bins), seconds(bins);
  const double delay = spectrum.RemovedDelay;
  for (int32_t k = 0; k < bins; ++k) {
    // Packed imaginary parts are negated.
    const bool complex = k > 0 && k < half;
    const std::complex<double> h(H[k], complex ? -H[half + k] : 0.0);
    const std::complex<double> hn(Hn[k], complex ? -Hn[half + k] : 0.0);
    const std::complex<double> hnn(Hnn[k], complex ? -Hnn[half + k] : 0.0);
    const double power = std::norm(h);
    // Taking out a delay d multiplies by e^(+j 2 pi k d / N); whole turns
    // are dropped first, so a long delay keeps the angle's precision.
    const double turn = 2 * std::numbers::pi * std::fmod(k * delay, N) / N;
    spectrum.Response[k] = h * std::polar(1.0, turn);
    spectrum.Power[k] = power;
    const std::complex<double> ratio = power > 0 ? hn * std::conj(h) / power : 0.0;
    spectrum.GroupDelay[k] = power > 0 ? ratio.real() - delay : 0.0;
    spectrum.LogMagnitudeSlope[k] = ratio.imag();
    // tau |H|^2 = Re(Hn H*), so its slope is Im(Hnn H*); the removed delay
    // d takes d |H|^2 off, and d d|H|^2 / d omega = 2 d |H|^2 sigma.
    spectrum.WeightedDelaySlope[k] =
        (hnn * std::conj(h)).imag() - 2 * delay * power * spectrum.LogMagnitudeSlope[k];
    spectrum.UnwrappedPhase[k] = std::arg(spectrum.Response[k]);
    hz[k] = k * spectrum.BinWidth();
    seconds[k] = spectrum.GroupDelay[k] / Rate;
  }
  UnwrapByGroupDelay(spectrum.UnwrappedPhase, hz, seconds);
  if (Settings.MinimumPhase) spectrum.Minimum = MinimumPhaseOf(samples, N);
  spectrum.Samples = std::move(samples);
  return spectrum;
}
