#pragma once
// A check for a floating-point option: a finite number from Low to High.
// CLI11's own range check lets NaN through (every comparison with it is
// false), so "--rate nan" would reach the device.
#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

inline CLI::Validator FiniteRange(double Low, double High) {
  const std::string range = CLI::detail::to_string(Low) + " to " + CLI::detail::to_string(High);
  return CLI::Validator(
      [Low, High, range](std::string& Text) -> std::string {
        double value = 0.0;
        if (!CLI::detail::lexical_cast(Text, value) || !std::isfinite(value) || value < Low ||
            value > High)
          return "\"" + Text + "\" is not a number from " + range;
        return {};
      },
      "FLOAT in [" + range + "]");
}
