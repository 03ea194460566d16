#include "analysis/DecayPicture.h"

#include <algorithm>
#include <bit>
#include <string>

#include "analysis/ImpulseOnset.h"
#include "analysis/LogFrequencyAxis.h"
#include "analysis/ParallelFor.h"
#include "analysis/ResponseErrors.h"
#include "analysis/ResponseSpectrum.h"
#include "analysis/SpectrumPoints.h"
#include "fft/FFTRealSD.h"
#include "signal/NumberFormat.h"

double DecaySpanSeconds(std::span<const float> Response, double Rate, TFrame Onset) {
  const auto first =
      static_cast<std::size_t>(std::clamp<TFrame>(Onset, 0, static_cast<TFrame>(Response.size())));
  const auto after = Response.subspan(first);
  double total = 0;
  for (const float x : after)
    total += static_cast<double>(x) * x;
  const double held = static_cast<double>(after.size()) / Rate;
  std::size_t n = 0;
  for (double remaining = total; n < after.size() && remaining > total * 1e-3; ++n)
    remaining -= static_cast<double>(after[n]) * after[n];
  const double twice = 2 * static_cast<double>(n) / Rate;
  return std::clamp(twice, std::min(held, kShortestDecaySpan), held);
}

void CheckDecayResponse(std::span<const float> Response, double Rate) {
  if (!(Rate > 0) || !std::isfinite(Rate))
    throw EResponseSettingsError("The rate " + FloatToStrGeneral(Rate, 6) +
                                 " Hz is not a positive number: give the response's rate.");
  if (Response.empty())
    throw EResponseInputError("The response has no samples: measure one first.");
  if (Response.size() > static_cast<std::size_t>(kLongestAnalysedResponse))
    throw EResponseInputError("The response holds " + std::to_string(Response.size()) +
                              " samples, more than the " +
                              std::to_string(kLongestAnalysedResponse) +
                              " a decay picture takes: trim its silent or noisy tail.");
  bool sound = false;
  for (std::size_t n = 0; n < Response.size(); ++n) {
    if (!std::isfinite(Response[n]))
      throw EResponseInputError("Sample " + std::to_string(n) +
                                " of the response is not a number: the file is damaged; "
                                "measure again.");
    sound = sound || Response[n] != 0;
  }
  if (!sound)
    throw EResponseInputError("The response is silent (every sample is 0): measure again, or "
                              "check the input channel.");
}

TDoubleArray DecayFrequencies(std::optional<double> From, std::optional<double> To,
                              int32_t PointsPerOctave, double Rate) {
  const double from = From.value_or(20), to = To.value_or(Rate / 2);
  if (!(from > 0) || !(to <= Rate / 2) || !(from <= to))
    throw EResponseSettingsError("The frequency range " + FloatToStrGeneral(from, 6) + " to " +
                                 FloatToStrGeneral(to, 6) + " Hz does not lie within 0 ... " +
                                 FloatToStrGeneral(Rate / 2, 6) +
                                 " Hz (half the rate), low to high: choose another.");
  if (PointsPerOctave < 1 || PointsPerOctave > 1000)
    throw EResponseSettingsError("Points per octave must be 1 to 1000, not " +
                                 std::to_string(PointsPerOctave) + ".");
  return LogFrequencyAxis(from, to, PointsPerOctave);
}

TDecayPicture StartDecayPicture(std::span<const float> Response, double Rate,
                                const TDecayGrid& Grid) {
  CheckDecayResponse(Response, Rate);
  TDecayPicture picture;
  picture.Rate = Rate;
  picture.Onset = ImpulseOnset(Response);
  picture.FrequencyHz = DecayFrequencies(Grid.From, Grid.To, Grid.PointsPerOctave, Rate);
  picture.SpanSeconds = DecaySpanSeconds(Response, Rate, picture.Onset);
  return picture;
}

void TransformRows(int64_t Rows, int32_t Threads, int32_t TransformLength,
                   const std::function<void(int64_t, std::span<float>)>& Fill,
                   const std::function<void(int64_t, std::span<const double>)>& Use) {
  // One transform and its buffers per thread, rows dealt out in turn.
  const int64_t threads =
      std::clamp<int64_t>(Threads > 0 ? Threads : UsableCores(), 1, std::max<int64_t>(Rows, 1));
  ParallelFor(threads, static_cast<int32_t>(threads), [&](int64_t Chunk) {
    TFFTRealSD fft(TransformLength);
    TSingleArray block(static_cast<std::size_t>(TransformLength));
    TDoubleArray packed(static_cast<std::size_t>(TransformLength));
    TDoubleArray power(static_cast<std::size_t>(TransformLength / 2 + 1));
    for (int64_t row = Chunk; row < Rows; row += threads) {
      std::fill(block.begin(), block.end(), 0.0f);
      Fill(row, block);
      fft.ForwardTransform(packed, block);
      PackedPower(packed, power);
      Use(row, power);
    }
  });
}

int32_t TransformLengthFor(double Samples) {
  const auto wanted = static_cast<uint64_t>(std::max(2.0, std::ceil(Samples)));
  return static_cast<int32_t>(std::bit_ceil(wanted));
}
