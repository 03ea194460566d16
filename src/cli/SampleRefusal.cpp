#include "cli/SampleRefusal.h"

#include "cli/CliErrors.h"
#include "measurement/SignalChecks.h"

void RefuseBadSamples(const std::string& FileName, std::span<const float> Samples,
                      int32_t Channel) {
  if (const auto bad = FirstBadSample(Samples))
    throw ECommandError("\"" + FileName + "\" holds the sample value " + SampleText(bad->Value) +
                        " at frame " + std::to_string(bad->Index) + " (channel " +
                        std::to_string(Channel) +
                        "): only finite samples within \u00b11e6 make a sound. Repair or "
                        "replace the file.");
}

void RefuseUnanalysableResponse(const std::string& FileName, std::span<const float> Samples,
                                int32_t Channel) {
  RefuseBadSamples(FileName, Samples, Channel);
  const std::string channel = " (channel " + std::to_string(Channel) + ")";
  if (Samples.empty())
    throw ECommandError("\"" + FileName + "\" holds no samples: give a measured impulse response.");
  if (Samples.size() == 1)
    throw ECommandError("\"" + FileName + "\" holds a single sample" + channel +
                        ": an impulse response needs its decay; give a measured one.");
  if (IsSilent(Samples))
    throw ECommandError("\"" + FileName + "\" is silent" + channel + " (all of its " +
                        std::to_string(Samples.size()) +
                        " samples are 0): choose a file that holds the response.");
}

TChannelSamples ReadFiniteChannel(const std::string& FileName, int32_t Channel) {
  TChannelSamples samples = ReadChannel(FileName, Channel);
  RefuseBadSamples(FileName, samples.Samples, Channel);
  return samples;
}
