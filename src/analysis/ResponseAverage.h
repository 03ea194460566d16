#pragma once
// The frequency responses of several positions averaged into one curve:
//  - power: 10 lg of the mean of |H_i|^2 at each point (smoothed levels are
//    band means of |H|^2, so this is also the smoothed power average); the
//    phase is dropped;
//  - vector: the mean of the complex H_i, after each response is moved so
//    that its onset (ImpulseOnset.h) falls where the latest one does: the
//    mean of the aligned responses in time, analysed as one, phase and all;
//  - db: the mean of the smoothed levels in dB (a target curve's average);
//    the phase is dropped.
// Every response is padded with zeros to the longest, so that all share one
// transform and one axis; a range that differs between them (a gate's
// lowest frequency) is cut to what every one supports. Any thread;
// allocates.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/FrequencyResponse.h"

enum class TResponseAverage : uint8_t { raPower, raVector, raDb };

// "power", "vector", "db", and back; nothing for another text.
const char* ResponseAverageName(TResponseAverage How);
std::optional<TResponseAverage> ResponseAverageFromName(const std::string& Name);

struct TAveragedResponse {
  TFrequencyResponse Response;
  // Vector: the samples each response was delayed by to align its onset.
  std::vector<TFrame> Shifts;
};

// The vector average in time: each response delayed so that its onset
// falls where the latest one does (Shifts gets the delays), padded with
// zeros to the longest, and the mean taken sample by sample.
std::vector<float> OnsetAlignedMean(std::span<const std::span<const float>> Responses,
                                    std::vector<TFrame>& Shifts);

// Responses, all at Rate, averaged How. The settings' phase and group delay
// are kept for the vector average only. Throws as ComputeFrequencyResponse
// does, and std::invalid_argument for no responses.
TAveragedResponse AverageResponses(std::span<const std::span<const float>> Responses, double Rate,
                                   const TResponseSettings& Settings, TResponseAverage How);
