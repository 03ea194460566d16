#pragma once
// The resolution of a written WAV file, as the window's "File Type" sets the
// result writer: 16 or 24 bits linear PCM, or 32-bit float.
#include <cstdint>
#include <optional>
#include <string>

#include "measurement/ResultTarget.h"

namespace CLI {
class App;
}
class TWaveFile;

// Bits is 16, 24 or 32.
void SetResultFormat(TWaveFile& File, int32_t Bits);
// A mono result of Bits (16, 24 or 32) at Rate.
TResultTarget ResultTargetFor(const std::string& FileName, double Rate, int32_t Bits);

// "--bits 16|24|32"; anything else is a usage error.
void AddBitsOption(CLI::App& Command, std::optional<int32_t>& Bits, const std::string& Description);
