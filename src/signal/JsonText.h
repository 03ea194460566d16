#pragma once
// Pieces of JSON output (the command line's records, the response listing),
// always valid for a strict parser: a value that is not a finite number is
// written as null, and counted, so that the program can warn that its output
// lost a number; a figure that is absent by design is null without a count.
#include <cstddef>
#include <optional>
#include <string>

// Text as a JSON string literal, quotes included.
std::string JsonString(const std::string& Text);

// Value with printf's Format (a %g, %e or %f conversion), or null, counted,
// when it is not finite.
std::string JsonNumber(double Value, const char* Format = "%.10g");

// Value with Decimals decimals ("-0.00" written "0.00"), or null, counted,
// when it is not finite.
std::string JsonFixed(double Value, int Decimals);

// A figure that may be missing: null for none or for NaN/infinity (the
// sign of "no value" in the figure tables), not counted.
std::string JsonFigure(std::optional<double> Value, const char* Format = "%.6g");

// How many values JsonNumber and JsonFixed have written as null since the
// program started. Any thread.
std::size_t JsonNonFiniteValues();
