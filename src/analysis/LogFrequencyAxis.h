#pragma once
// The points of a logarithmic frequency axis. Any thread; no state.
#include <cstdint>

#include "signal/SampleArrays.h"

// From * 2^(i / PointsPerOctave) for i = 0, 1, ... as long as the point does
// not pass To (a point within a millionth of a point step of To counts).
// From > 0, To >= From, PointsPerOctave >= 1.
TDoubleArray LogFrequencyAxis(double From, double To, int32_t PointsPerOctave);
