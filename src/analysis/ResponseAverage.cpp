#include "analysis/ResponseAverage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/ImpulseOnset.h"

namespace {
// Each response once, on one axis: recomputed with the range every one
// supports when their own ranges differ.
std::vector<TFrequencyResponse> OnOneAxis(const std::vector<std::vector<float>>& Padded,
                                          double Rate, TResponseSettings Settings) {
  Settings.View.Phase = TPhaseMode::pmNone;
  Settings.View.GroupDelay = false;
  std::vector<TFrequencyResponse> responses;
  for (const std::vector<float>& h : Padded)
    responses.push_back(ComputeFrequencyResponse(h, Rate, Settings));
  const auto same = [&] {
    return std::all_of(responses.begin(), responses.end(), [&](const TFrequencyResponse& R) {
      return R.FrequencyHz == responses.front().FrequencyHz;
    });
  };
  if (same()) return responses;
  double from = 0, to = Rate / 2;
  for (const TFrequencyResponse& r : responses) {
    from = std::max(from, r.From);
    to = std::min(to, r.To);
  }
  Settings.View.From = from;
  Settings.View.To = to;
  for (std::size_t i = 0; i < Padded.size(); ++i)
    responses[i] = ComputeFrequencyResponse(Padded[i], Rate, Settings);
  return responses;
}
// Responses delayed by Shifts (none: 0) and padded with zeros to the longest.
std::vector<std::vector<float>> Padded(std::span<const std::span<const float>> Responses,
                                       const std::vector<TFrame>& Shifts) {
  const auto shift = [&](std::size_t I) {
    return I < Shifts.size() ? static_cast<std::size_t>(Shifts[I]) : 0;
  };
  std::size_t length = 0;
  for (std::size_t i = 0; i < Responses.size(); ++i)
    length = std::max(length, Responses[i].size() + shift(i));
  std::vector<std::vector<float>> padded;
  for (std::size_t i = 0; i < Responses.size(); ++i) {
    std::vector<float> h(length, 0.0f);
    std::copy(Responses[i].begin(), Responses[i].end(),
              h.begin() + static_cast<std::ptrdiff_t>(shift(i)));
    padded.push_back(std::move(h));
  }
  return padded;
}
} // namespace

std::vector<float> OnsetAlignedMean(std::span<const std::span<const float>> Responses,
                                    std::vector<TFrame>& Shifts) {
  Shifts.clear();
  if (Responses.empty()) return {};
  std::vector<TFrame> onsets;
  for (const std::span<const float> h : Responses)
    onsets.push_back(ImpulseOnset(h));
  const TFrame latest = *std::max_element(onsets.begin(), onsets.end());
  for (const TFrame onset : onsets)
    Shifts.push_back(latest - onset);
  const std::vector<std::vector<float>> padded = Padded(Responses, Shifts);
  const std::size_t length = padded.front().size();
  std::vector<double> sum(length, 0.0);
  for (const std::vector<float>& h : padded)
    for (std::size_t n = 0; n < length; ++n)
      sum[n] += h[n];
  std::vector<float> mean(length);
  for (std::size_t n = 0; n < length; ++n)
    mean[n] = static_cast<float>(sum[n] / static_cast<double>(padded.size()));
  return mean;
}

const char* ResponseAverageName(TResponseAverage How) {
  switch (How) {
  case TResponseAverage::raPower:
    return "power";
  case TResponseAverage::raVector:
    return "vector";
  case TResponseAverage::raDb:
    return "db";
  }
  return "power";
}

std::optional<TResponseAverage> ResponseAverageFromName(const std::string& Name) {
  for (const TResponseAverage how :
       {TResponseAverage::raPower, TResponseAverage::raVector, TResponseAverage::raDb})
    if (Name == ResponseAverageName(how)) return how;
  return std::nullopt;
}

TAveragedResponse AverageResponses(std::span<const std::span<const float>> Responses, double Rate,
                                   const TResponseSettings& Settings, TResponseAverage How) {
  if (Responses.empty()) throw std::invalid_argument("no responses to average");
  TAveragedResponse result;
  if (How == TResponseAverage::raVector) {
    const std::vector<float> mean = OnsetAlignedMean(Responses, result.Shifts);
    result.Response = ComputeFrequencyResponse(mean, Rate, Settings);
    return result;
  }
  const std::vector<std::vector<float>> padded = Padded(Responses, {});
  const std::vector<TFrequencyResponse> responses = OnOneAxis(padded, Rate, Settings);
  result.Response = responses.front();
  TDoubleArray& level = result.Response.MagnitudeDB;
  for (std::size_t k = 0; k < level.size(); ++k) {
    double sum = 0;
    for (const TFrequencyResponse& r : responses)
      sum += How == TResponseAverage::raPower ? std::pow(10.0, r.MagnitudeDB[k] / 10)
                                              : r.MagnitudeDB[k];
    const double mean = sum / static_cast<double>(responses.size());
    level[k] = How == TResponseAverage::raPower ? 10 * std::log10(mean) : mean;
  }
  for (const TFrequencyResponse& r : responses)
    result.Response.GateLowestFrequency =
        std::max(result.Response.GateLowestFrequency, r.GateLowestFrequency);
  return result;
}
