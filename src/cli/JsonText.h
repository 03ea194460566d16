#pragma once
// Pieces of the command line's JSON output.
#include <string>

// Text as a JSON string literal, quotes included.
std::string JsonString(const std::string& Text);

// Value with printf's Format, or null when it is not finite.
std::string JsonNumber(double Value, const char* Format = "%.10g");
