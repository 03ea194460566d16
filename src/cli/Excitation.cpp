#include "cli/Excitation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/AudioFileReading.h"
#include "signal/Generators.h"

namespace {
constexpr uint32_t kImpulseLength = 64;

void LoadExcitationFile(TTimeDomain& SweepTime, const std::string& FileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) {
    SweepTime.SetMaximumTime(kImpulseLength);
    TSingleArray& data = SweepTime.Channels().Items(0).ChannelData;
    std::fill(data.begin(), data.end(), 0.0f);
    data[0] = 1.0f;
    return;
  }
  const TSingleArray samples = ReadFirstChannel(FileName);
  SweepTime.SetMaximumTime(static_cast<uint32_t>(samples.size()));
  std::copy(samples.begin(), samples.end(), SweepTime.Channels().Items(0).ChannelData.begin());
}
} // namespace

void GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, uint32_t Size,
                        const std::string& FileName, double SampleRate) {
  if (Type == TExcitationType::etFile) {
    LoadExcitationFile(SweepTime, FileName);
    return;
  }
  SweepTime.SetMaximumTime(Size);
  TTimeDomainChannel& channel = SweepTime.Channels().Items(0);
  const auto start = static_cast<float>(20.0 / SampleRate);
  switch (Type) {
  case TExcitationType::etLogSweep:
    GenerateLogSweep(channel, start, 0.5f);
    break;
  case TExcitationType::etLinearSweep:
    GenerateLinearSweep(channel, start, 0.5f);
    break;
  case TExcitationType::etMLSNoise:
    GenerateSignNoise(channel);
    break;
  case TExcitationType::etRandomNoise:
    GenerateNoise(channel);
    break;
  case TExcitationType::etFile:
    break;
  }
}
