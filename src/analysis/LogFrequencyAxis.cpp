#include "analysis/LogFrequencyAxis.h"

#include <cmath>

TDoubleArray LogFrequencyAxis(double From, double To, int32_t PointsPerOctave) {
  // Counted in steps, not multiplied up, so the last point does not drift.
  const double steps = std::log2(To / From) * PointsPerOctave;
  const auto count = static_cast<int64_t>(std::floor(steps + 1e-6)) + 1;
  TDoubleArray axis(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    axis[i] = From * std::exp2(static_cast<double>(i) / PointsPerOctave);
  return axis;
}
