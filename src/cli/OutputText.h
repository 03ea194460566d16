#pragma once
// Text pieces the figure tables share: aligned columns, CSV fields, and
// numbers with their trailing zeros dropped.
#include <cstddef>
#include <string>
#include <vector>

// Value with Decimals decimals, trailing zeros dropped, one kept after the
// point ("1.0", "0.25").
std::string TrimmedNumber(double Value, int Decimals);

// The same in JSON: null (counted) for a value that is not finite.
std::string JsonTrimmed(double Value, int Decimals);

// A rate as a person reads it: "48000", "44100.5".
std::string RateText(double Rate);

// Columns a text takes on a terminal: code points, not bytes.
std::size_t TextWidth(const std::string& Text);
std::string PadLeft(const std::string& Text, std::size_t Columns);
std::string PadRight(const std::string& Text, std::size_t Columns);

// Rows aligned: the first column to the left, the others to the right, two
// spaces apart, each line ending in a newline.
std::string AlignedRows(const std::vector<std::vector<std::string>>& Rows);

// Text as one CSV field, quoted when it holds a comma, quote or line break.
std::string CsvField(const std::string& Text);

std::string Joined(const std::vector<std::string>& Lines, const std::string& Separator);
