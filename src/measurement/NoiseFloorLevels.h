#pragma once
// The levels of a take's noise floor (analysis/NoiseLevels.h): the first
// result channel's, in dB SPL with the input's full scale, else re a
// full-scale sine. What the result's record holds, and what the window's
// Noisefloor page lists. Window thread (or the command line's main thread),
// after the take.
#include <optional>

#include "analysis/NoiseLevels.h"
#include "measurement/Take.h"

// None without a noise phase, or when its recording is silent.
std::optional<TNoiseLevels> NoiseFloorLevels(const TTake& Take,
                                             std::optional<double> InputFullScaleDbSpl);
