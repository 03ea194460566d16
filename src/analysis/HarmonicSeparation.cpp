#include "analysis/HarmonicSeparation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/HarmonicWindows.h"
#include "analysis/ImpulseOnset.h"
#include "fft/FFTRealSingle.h"

namespace {
// A raised-cosine rise over Length samples: 0 up to Inside 0, 1 from
// Inside Length on (a step at 0 when Length is 0).
double Fade(double Inside, double Length) {
  if (Inside >= Length) return Inside >= 0.0 ? 1.0 : 0.0;
  if (Inside <= 0.0) return 0.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * Inside / Length);
}

// Weight at T samples from the start of a window of Before samples before
// and After after it, faded over the outer quarter of each side (a side of
// no samples has no fade).
double Weight(double T, TFrame Before, TFrame After) {
  const double before = static_cast<double>(Before), after = static_cast<double>(After);
  return Fade(T + before, before / 4) * Fade(after - T, after / 4);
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

// Harmonic Order's response, its window placed around Arrival - L ln(Order)
// and its time base that of the linear response: its start lands on
// Arrival, as a harmonic of a delayed device is delayed as much.
TCutResponse CutHarmonic(std::span<const float> Circular, const TSweepParameters& Sweep, int Order,
                         TFrame Arrival) {
  const THarmonicWindow window = HarmonicWindow(Sweep, Order);
  const auto n = static_cast<TFrame>(Circular.size());
  const double start = window.Start + static_cast<double>(Arrival);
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
  // Times from before 0 (or 0) to the window's end.
  const TFrame first = std::min<TFrame>(0, Arrival - window.Before);
  TCutResponse response;
  response.Lead = -first;
  response.Samples.assign(static_cast<std::size_t>(Arrival + window.After + 1 - first), 0.0f);
  for (TFrame j = -window.Before; j <= window.After; ++j)
    response.Samples[static_cast<std::size_t>(Arrival + j - first)] =
        block[static_cast<std::size_t>(Wrapped(j, blockLength))];
  return response;
}

// The linear response from halfway back to H2 before its arrival to the end
// of what is kept; faded in before the arrival and out at the end as
// SavedLinearResponse fades the file.
TCutResponse CutLinear(std::span<const float> Circular, const TSweepParameters& Sweep,
                       TFrame LinearLength, TFrame Arrival) {
  const THarmonicWindow window = HarmonicWindow(Sweep, 1);
  const auto n = static_cast<TFrame>(Circular.size());
  const double before = static_cast<double>(window.Before);
  const double length = static_cast<double>(LinearLength);
  const TFrame first = Arrival - window.Before; // never after 0 (ArrivalRefusal)
  TCutResponse response;
  response.Lead = -first;
  response.Samples.resize(static_cast<std::size_t>(LinearLength - first));
  for (TFrame j = first; j < LinearLength; ++j) {
    const auto t = static_cast<double>(j);
    const double w =
        Fade(t - static_cast<double>(first), before / 4) * Fade(length - t, length / 4);
    response.Samples[static_cast<std::size_t>(j - first)] =
        static_cast<float>(w * Circular[static_cast<std::size_t>(Wrapped(j, n))]);
  }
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

TFrame LinearArrival(std::span<const float> Circular, TFrame LinearLength) {
  return ImpulseOnset(Circular.first(static_cast<std::size_t>(LinearLength)));
}

THarmonicResponses SeparateHarmonics(std::span<const float> Circular, const TSweepParameters& Sweep,
                                     int HighestOrder, TFrame LinearLength) {
  const auto n = static_cast<TFrame>(Circular.size());
  if (LinearLength < 1 || LinearLength > n)
    throw std::invalid_argument("The linear response must keep 1 to " + std::to_string(n) +
                                " samples of the deconvolution, not " +
                                std::to_string(LinearLength) + ".");
  std::string refusal = HarmonicsRefusal(Sweep, HighestOrder, n, LinearLength);
  const TFrame arrival = LinearArrival(Circular, LinearLength);
  if (refusal.empty()) refusal = ArrivalRefusal(Sweep, arrival);
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  THarmonicResponses responses;
  responses.SampleRate = Sweep.SampleRate;
  responses.Linear = CutLinear(Circular, Sweep, LinearLength, arrival);
  for (int order = 2; order <= HighestOrder; ++order)
    responses.Harmonics.push_back(CutHarmonic(Circular, Sweep, order, arrival));
  return responses;
}
