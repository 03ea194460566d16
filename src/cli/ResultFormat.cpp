#include "cli/ResultFormat.h"

#include <CLI/CLI.hpp>

#include "audiofile/WaveFile.h"

void SetResultFormat(TWaveFile& File, int32_t Bits) {
  File.SetBitsPerSample(Bits);
  File.SetEncoding(Bits == 32 ? TSampleEncoding::seFloat : TSampleEncoding::seLinear);
}

void AddBitsOption(CLI::App& Command, std::optional<int32_t>& Bits,
                   const std::string& Description) {
  Command.add_option("--bits", Bits, Description)->check(CLI::IsMember({16, 24, 32}));
}
