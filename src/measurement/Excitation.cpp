#include "measurement/Excitation.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/StipaSignal.h"
#include "measurement/SignalFile.h"
#include "signal/Generators.h"
#include "signal/SyncSweep.h"

namespace {
void Impulse(TTimeDomain& SweepTime) {
  SweepTime.SetMaximumTime(kImpulseExcitationLength);
  TSingleArray& data = SweepTime.Channels().Items(0).ChannelData;
  std::fill(data.begin(), data.end(), 0.0f);
  data[0] = 1.0f;
}

bool LoadExcitationFile(TTimeDomain& SweepTime, const std::string& FileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) {
    Impulse(SweepTime);
    return false;
  }
  const TSingleArray samples = ReadFirstChannel(FileName, kMaximumExcitationLength);
  SweepTime.SetMaximumTime(Length(samples));
  std::copy(samples.begin(), samples.end(), SweepTime.Channels().Items(0).ChannelData.begin());
  return true;
}
} // namespace

const char* ExcitationTypeCaption(TExcitationType Type) {
  switch (Type) {
  case TExcitationType::etLogSweep:
    return "Log. Sweep";
  case TExcitationType::etLinearSweep:
    return "Lin. Sweep";
  case TExcitationType::etMLSNoise:
    return "MLS Noise";
  case TExcitationType::etRandomNoise:
    return "Random Noise";
  case TExcitationType::etFile:
    return "File";
  case TExcitationType::etSyncSweep:
    return "Sync. Sweep";
  case TExcitationType::etStipa:
    return "STIPA";
  }
  return "";
}

TFrame ExcitationLength(TExcitationType Type, TFrame Size, double SampleRate) {
  if (Type != TExcitationType::etSyncSweep) return Size;
  const TFrame nearest = SyncSweepLength(Size, SampleRate);
  return nearest <= kMaximumExcitationLength
             ? nearest
             : SyncSweepLengthAtMost(kMaximumExcitationLength, SampleRate);
}

std::optional<TSweepParameters> ExcitationSweep(TExcitationType Type, TFrame Length,
                                                double SampleRate) {
  if (!IsLogarithmicSweep(Type) || Length < 1 || !(SampleRate > 0.0)) return std::nullopt;
  TSweepParameters sweep = LogSweepParameters(Length, SampleRate);
  sweep.Synchronized =
      Type == TExcitationType::etSyncSweep && SyncSweepLength(Length, SampleRate) == Length;
  return sweep;
}

bool GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, TFrame Size,
                        const std::string& FileName, double SampleRate) {
  if (Type == TExcitationType::etFile) return LoadExcitationFile(SweepTime, FileName);
  if (Size < 1 || Size > kMaximumExcitationLength)
    throw std::invalid_argument("An excitation of " + std::to_string(Size) +
                                " samples cannot be generated: choose a size from 1 to " +
                                std::to_string(kMaximumExcitationLength) + ".");
  SweepTime.SetMaximumTime(ExcitationLength(Type, Size, SampleRate));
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
  case TExcitationType::etSyncSweep:
    GenerateSyncSweep(channel, SampleRate);
    break;
  case TExcitationType::etStipa: {
    const std::vector<float> signal =
        StipaSignal({SampleRate, static_cast<double>(Size) / SampleRate, 1, kStipaDepth});
    std::copy(signal.begin(), signal.end(), channel.ChannelData.data());
    break;
  }
  case TExcitationType::etFile:
    break;
  }
  return false;
}
