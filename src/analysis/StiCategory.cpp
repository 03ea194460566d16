#include "analysis/StiCategory.h"

#include <array>
#include <cmath>
#include <utility>

std::string StiCategory(double Sti) {
  // Lower edges, highest first.
  static constexpr std::array<std::pair<double, const char*>, 11> kEdges{{{0.76, "A+"},
                                                                          {0.72, "A"},
                                                                          {0.68, "B"},
                                                                          {0.64, "C"},
                                                                          {0.60, "D"},
                                                                          {0.56, "E"},
                                                                          {0.52, "F"},
                                                                          {0.48, "G"},
                                                                          {0.44, "H"},
                                                                          {0.40, "I"},
                                                                          {0.36, "J"}}};
  // Judged as shown, to three decimals: a printed 0.600 is a "D" even when
  // the sum behind it came out a rounding error short.
  const double shown = std::round(Sti * 1000);
  for (const auto& [edge, letter] : kEdges)
    if (shown >= std::round(edge * 1000)) return letter;
  return "U";
}
