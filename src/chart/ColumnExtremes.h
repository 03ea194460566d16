#pragma once
// Where a run of samples is highest and lowest: the reduction behind a
// curve's pixel columns. The answer is that of a plain scan that starts at
// the first sample and moves only to a strictly higher (lower) one, so ties
// and a NaN come out as they would there. Any thread.
#include <cstddef>

struct TColumnExtremes {
  std::size_t Highest; // the first index of the greatest value
  std::size_t Lowest;  // the first index of the least value
};

// X[0 ... Count), Count >= 1.
TColumnExtremes FindColumnExtremes(const float* X, std::size_t Count);
TColumnExtremes FindColumnExtremes(const double* X, std::size_t Count);
// The same for the power view's levels, which grow with |X + 1e-20| (in
// double precision, as the level is computed).
TColumnExtremes FindPowerExtremes(const float* X, std::size_t Count);
