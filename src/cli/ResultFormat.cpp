#include "cli/ResultFormat.h"

#include <CLI/CLI.hpp>

#include "audiofile/WaveFile.h"

void SetResultFormat(TWaveFile& File, int32_t Bits) {
  File.SetBitsPerSample(Bits);
  File.SetEncoding(Bits == 32 ? TSampleEncoding::seFloat : TSampleEncoding::seLinear);
}

TResultTarget ResultTargetFor(const std::string& FileName, double Rate, int32_t Bits) {
  TResultTarget target;
  target.FileName = FileName;
  target.SampleRate = Rate;
  target.BitsPerSample = Bits;
  target.Float = Bits == 32;
  return target;
}

void AddBitsOption(CLI::App& Command, std::optional<int32_t>& Bits,
                   const std::string& Description) {
  Command.add_option("--bits", Bits, Description)->check(CLI::IsMember({16, 24, 32}));
}
