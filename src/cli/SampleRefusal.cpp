#include "cli/SampleRefusal.h"

#include "cli/CliErrors.h"
#include "measurement/SignalChecks.h"

namespace {
[[noreturn]] void ThrowBadSample(const std::string& FileName, float Value, TFrame Frame,
                                 int32_t Channel) {
  throw ECommandError(TCommandErrorCode::ceUnusableFile,
                      "\"" + FileName + "\" holds the sample value " + SampleText(Value) +
                          " at frame " + std::to_string(Frame) + " (channel " +
                          std::to_string(Channel) +
                          "): only finite samples within \u00b11e6 make a sound. Repair or "
                          "replace the file.");
}
} // namespace

void RefuseBadSamples(const std::string& FileName, std::span<const float> Samples,
                      int32_t Channel) {
  if (const auto bad = FirstBadSample(Samples))
    ThrowBadSample(FileName, bad->Value, bad->Index, Channel);
}

void RefuseBadPiece(const std::string& FileName, const float* Piece, int32_t Frames,
                    std::size_t Stride, TFrame First, int32_t Channel) {
  for (int32_t i = 0; i < Frames; ++i) {
    const float v = Piece[static_cast<std::size_t>(i) * Stride];
    if (FirstBadSample(std::span<const float>(&v, 1)))
      ThrowBadSample(FileName, v, First + i, Channel);
  }
}

void RefuseUnanalysableResponse(const std::string& FileName, std::span<const float> Samples,
                                int32_t Channel) {
  RefuseBadSamples(FileName, Samples, Channel);
  const std::string channel = " (channel " + std::to_string(Channel) + ")";
  if (Samples.empty())
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName + "\" holds no samples: give a measured impulse response.");
  if (Samples.size() == 1)
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName + "\" holds a single sample" + channel +
                            ": an impulse response needs its decay; give a measured one.");
  if (IsSilent(Samples))
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName + "\" is silent" + channel + " (all of its " +
                            std::to_string(Samples.size()) +
                            " samples are 0): choose a file that holds the response.");
}

TChannelSamples ReadFiniteChannel(const std::string& FileName, int32_t Channel) {
  TChannelSamples samples = ReadChannel(FileName, Channel);
  RefuseBadSamples(FileName, samples.Samples, Channel);
  return samples;
}
