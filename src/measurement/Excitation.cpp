#include "measurement/Excitation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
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
  return ExcitationLength(Type, Size, SampleRate, {});
}

std::optional<TSweepParameters> ExcitationSweep(TExcitationType Type, TFrame Length,
                                                double SampleRate) {
  return ExcitationSweep(Type, Length, SampleRate, {});
}

TFrame StipaLength(double SampleRate) {
  return std::llround(kStipaDefaultSeconds * SampleRate);
}

bool GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, TFrame Size,
                        const std::string& FileName, double SampleRate) {
  return GenerateExcitation(SweepTime, Type, Size, FileName, SampleRate, {});
}

namespace {
// The generators' fractions of Range; the default range keeps the float
// fraction of 20 Hz the sweeps always had.
TSweepFractions FractionsOf(const TSweepRange& Range, double SampleRate) {
  if (Range.FromHz == kSweepStartHz && !Range.ToHz) return {SweepStartFraction(SampleRate), 0.5f};
  return SweepFractions(SampleRate, Range.FromHz, Range.ToHz.value_or(SampleRate / 2));
}

void Fade(TSingleArray& Samples, TFrame Length, const TSweepRange& Range, double SampleRate) {
  const auto in = static_cast<TFrame>(std::llround(Range.FadeInMs * SampleRate / 1000));
  const auto out = static_cast<TFrame>(std::llround(Range.FadeOutMs * SampleRate / 1000));
  for (TFrame i = 0; i < in && i < Length; ++i)
    Samples[static_cast<std::size_t>(i)] *=
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / in));
  for (TFrame i = 0; i < out && i < Length; ++i)
    Samples[static_cast<std::size_t>(Length - 1 - i)] *=
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / out));
}
} // namespace

std::string SweepRangeProblem(const TSweepRange& Range, double SampleRate, TFrame Length,
                              const TSweepRangeNames& Names) {
  const double to = Range.ToHz.value_or(SampleRate / 2);
  const std::string half = std::to_string(static_cast<int64_t>(SampleRate / 2));
  if (!(Range.FromHz >= 1 && Range.FromHz <= SampleRate / 2) || !(to >= 1 && to <= SampleRate / 2))
    return "The sweep's range must lie within 1 Hz and half the rate (" + half + " Hz): choose " +
           Names.From + " and " + Names.To + " within it.";
  if (!(Range.FromHz < to))
    return "The sweep must rise: give " + Names.From + " below " + Names.To + ".";
  if (!(Range.FadeInMs >= 0 && Range.FadeOutMs >= 0))
    return "A fade lasts 0 ms or more: give " + Names.FadeIn + " and " + Names.FadeOut +
           " as milliseconds.";
  if ((Range.FadeInMs + Range.FadeOutMs) * SampleRate / 1000 > static_cast<double>(Length))
    return "The fades (" + std::to_string(Range.FadeInMs + Range.FadeOutMs) +
           " ms together) are longer than the sweep: shorten them or lengthen the sweep.";
  return {};
}

TFrame ExcitationLength(TExcitationType Type, TFrame Size, double SampleRate,
                        const TSweepRange& Range) {
  if (Type != TExcitationType::etSyncSweep) return Size;
  const TSweepFractions fractions = FractionsOf(Range, SampleRate);
  const TFrame nearest = SyncSweepLength(Size, SampleRate, fractions);
  return nearest <= kMaximumExcitationLength
             ? nearest
             : SyncSweepLengthAtMost(kMaximumExcitationLength, SampleRate, fractions);
}

std::optional<TSweepParameters> ExcitationSweep(TExcitationType Type, TFrame Length,
                                                double SampleRate, const TSweepRange& Range) {
  if (!IsLogarithmicSweep(Type) || Length < 1 || !(SampleRate > 0.0)) return std::nullopt;
  const TSweepFractions fractions = FractionsOf(Range, SampleRate);
  TSweepParameters sweep = LogSweepParameters(Length, SampleRate, fractions);
  sweep.Synchronized = Type == TExcitationType::etSyncSweep &&
                       SyncSweepLength(Length, SampleRate, fractions) == Length;
  return sweep;
}

bool GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, TFrame Size,
                        const std::string& FileName, double SampleRate, const TSweepRange& Range) {
  if (Type == TExcitationType::etFile) return LoadExcitationFile(SweepTime, FileName);
  if (Size < 1 || Size > kMaximumExcitationLength)
    throw std::invalid_argument("An excitation of " + std::to_string(Size) +
                                " samples cannot be generated: choose a size from 1 to " +
                                std::to_string(kMaximumExcitationLength) + ".");
  SweepTime.SetMaximumTime(ExcitationLength(Type, Size, SampleRate, Range));
  TTimeDomainChannel& channel = SweepTime.Channels().Items(0);
  const TSweepFractions fractions = FractionsOf(Range, SampleRate);
  switch (Type) {
  case TExcitationType::etLogSweep:
    GenerateLogSweep(channel, fractions.Start, fractions.Stop);
    break;
  case TExcitationType::etLinearSweep:
    GenerateLinearSweep(channel, fractions.Start, fractions.Stop);
    break;
  case TExcitationType::etMLSNoise:
    GenerateSignNoise(channel);
    break;
  case TExcitationType::etRandomNoise:
    GenerateNoise(channel);
    break;
  case TExcitationType::etSyncSweep:
    GenerateSyncSweep(channel, SampleRate, fractions);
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
  if (Type != TExcitationType::etMLSNoise && Type != TExcitationType::etRandomNoise)
    Fade(channel.ChannelData, SweepTime.MaximumTime(), Range, SampleRate);
  return false;
}
