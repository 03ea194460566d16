#include "analysis/HarmonicSeparation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/HarmonicWindows.h"
#include "fft/FFTRealSingle.h"

namespace {
// Weight at T samples from the start of a window of Before samples before
// and After after it, faded over the outer quarter of each side (a side of
// no samples has no fade).
double Weight(double T, TFrame Before, TFrame After) {
  const auto fade = [](double Inside, double Length) {
    if (Inside >= Length) return Inside >= 0.0 ? 1.0 : 0.0;
    if (Inside <= 0.0) return 0.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * Inside / Length);
  };
  const double before = static_cast<double>(Before), after = static_cast<double>(After);
  return fade(T + before, before / 4) * fade(after - T, after / 4);
}

TFrame Wrapped(TFrame Index, TFrame Length) {
  const TFrame r = Index % Length;
  return r < 0 ? r + Length : r;
}

// Block := Block moved earlier by Shift (0 <= Shift < 1) samples, as the
// band-limited signal it samples; circular within the block.
void Advance(std::vector<float>& Block, double Shift) {
  if (Shift == 0.0) return;
  const auto n = static_cast<int32_t>(Block.size());
  TFFTRealSingle fft(n);
  std::vector<float> spectrum(Block.size());
  fft.ForwardTransform(spectrum, Block);
  // Packed layout: re at k, -im at n/2 + k. X[k] e^(+2 pi i k Shift / n).
  const int32_t h = n / 2;
  for (int32_t k = 1; k < h; ++k) {
    const double angle = 2.0 * std::numbers::pi * k * Shift / n;
    const double c = std::cos(angle), s = std::sin(angle);
    const double re = spectrum[k], im = -static_cast<double>(spectrum[h + k]);
    spectrum[k] = static_cast<float>(re * c - im * s);
    spectrum[h + k] = static_cast<float>(-(re * s + im * c));
  }
  // The Nyquist bin of a real signal can only shrink.
  spectrum[h] = static_cast<float>(spectrum[h] * std::cos(std::numbers::pi * Shift));
  fft.InverseTransform(spectrum, Block);
  fft.RescaleByLength(Block);
}

TCutResponse CutHarmonic(std::span<const float> Circular, const TSweepParameters& Sweep,
                         int Order) {
  const THarmonicWindow window = HarmonicWindow(Sweep, Order);
  const auto n = static_cast<TFrame>(Circular.size());
  const double start = window.Start;
  const auto whole = static_cast<TFrame>(std::floor(start));
  const double fraction = start - static_cast<double>(whole);
  // Room for the window and for the interpolation's ringing at its edges.
  const TFrame span = window.Before + window.After + 1;
  const auto blockLength = static_cast<TFrame>(std::bit_ceil(static_cast<uint64_t>(span + 64)));
  std::vector<float> block(static_cast<std::size_t>(blockLength), 0.0f);
  for (TFrame j = -window.Before; j <= window.After; ++j) {
    const double w = Weight(static_cast<double>(j) - fraction, window.Before, window.After);
    if (w == 0.0) continue;
    block[static_cast<std::size_t>(Wrapped(j, blockLength))] =
        static_cast<float>(w * Circular[static_cast<std::size_t>(Wrapped(whole + j, n))]);
  }
  Advance(block, fraction);
  TCutResponse response;
  response.Lead = window.Before;
  response.Samples.resize(static_cast<std::size_t>(span));
  for (TFrame j = -window.Before; j <= window.After; ++j)
    response.Samples[static_cast<std::size_t>(j + window.Before)] =
        block[static_cast<std::size_t>(Wrapped(j, blockLength))];
  return response;
}

TCutResponse CutLinear(std::span<const float> Circular, const TSweepParameters& Sweep,
                       TFrame LinearLength) {
  const THarmonicWindow window = HarmonicWindow(Sweep, 1);
  const auto n = static_cast<TFrame>(Circular.size());
  TCutResponse response;
  response.Lead = window.Before;
  response.Samples.resize(static_cast<std::size_t>(window.Before + LinearLength));
  for (TFrame j = -window.Before; j < LinearLength; ++j)
    response.Samples[static_cast<std::size_t>(j + window.Before)] =
        static_cast<float>(Weight(static_cast<double>(j), window.Before, LinearLength) *
                           Circular[static_cast<std::size_t>(Wrapped(j, n))]);
  return response;
}
} // namespace

std::vector<float> WrappedSamples(const TCutResponse& Response) {
  const auto size = static_cast<TFrame>(Response.Samples.size());
  const TFrame half = std::max(Response.Lead, size - Response.Lead);
  std::vector<float> samples(static_cast<std::size_t>(2 * half), 0.0f);
  for (TFrame j = 0; j < size; ++j)
    samples[static_cast<std::size_t>(Wrapped(j - Response.Lead, 2 * half))] =
        Response.Samples[static_cast<std::size_t>(j)];
  return samples;
}

TCutResponse UnwrappedResponse(const std::vector<float>& Samples) {
  const auto n = static_cast<TFrame>(Samples.size());
  const TFrame after = (n + 1) / 2; // times 0 ... after - 1
  TCutResponse response;
  response.Lead = n - after;
  response.Samples.resize(Samples.size());
  for (TFrame i = 0; i < n; ++i)
    response.Samples[static_cast<std::size_t>(i)] =
        Samples[static_cast<std::size_t>(Wrapped(i - response.Lead, n))];
  return response;
}

TCutResponse SavedLinearResponse(std::vector<float> Samples) {
  const auto length = static_cast<TFrame>(Samples.size());
  for (TFrame j = 0; j < length; ++j)
    Samples[static_cast<std::size_t>(j)] *=
        static_cast<float>(Weight(static_cast<double>(j), 0, length));
  return {std::move(Samples), 0};
}

THarmonicResponses SeparateHarmonics(std::span<const float> Circular, const TSweepParameters& Sweep,
                                     int HighestOrder, TFrame LinearLength) {
  const auto n = static_cast<TFrame>(Circular.size());
  if (LinearLength < 1 || LinearLength > n)
    throw std::invalid_argument("The linear response must keep 1 to " + std::to_string(n) +
                                " samples of the deconvolution, not " +
                                std::to_string(LinearLength) + ".");
  const std::string refusal = HarmonicsRefusal(Sweep, HighestOrder, n, LinearLength);
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  THarmonicResponses responses;
  responses.SampleRate = Sweep.SampleRate;
  responses.Linear = CutLinear(Circular, Sweep, LinearLength);
  for (int order = 2; order <= HighestOrder; ++order)
    responses.Harmonics.push_back(CutHarmonic(Circular, Sweep, order));
  return responses;
}
