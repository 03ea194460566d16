#include "measurement/ContainerChannels.h"

#include <algorithm>
#include <cmath>

namespace {
// Hues a golden angle apart, so that neighbours differ, at the saturation
// and lightness of the containers' own colours; 0x00BBGGRR.
TColor SpreadColor(int32_t Index) {
  const double hue = std::fmod(Index * 137.508, 360.0) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
  case 0:
    r = 1, g = x;
    break;
  case 1:
    r = x, g = 1;
    break;
  case 2:
    g = 1, b = x;
    break;
  case 3:
    g = x, b = 1;
    break;
  case 4:
    r = x, b = 1;
    break;
  default:
    r = 1, b = x;
    break;
  }
  const auto level = [](double Value) { return static_cast<TColor>(std::lround(Value * 191.0)); };
  return level(r) | level(g) << 8 | level(b) << 16;
}

constexpr int32_t kColouredChannels = 8;
constexpr uint8_t kChannelAlpha = 0xC0;
} // namespace

void MatchChannelCount(TTimeDomain& Domain, int32_t Count) {
  Count = std::max(Count, 1);
  TTimeDomainChannels& channels = Domain.Channels();
  while (channels.Count() > Count)
    channels.Delete(channels.Count() - 1);
  while (channels.Count() < Count) {
    TTimeDomainChannel& channel = channels.Add();
    if (channel.Index() >= kColouredChannels) {
      channel.SetColor(SpreadColor(channel.Index()));
      channel.SetAlpha(kChannelAlpha);
    }
  }
  Domain.NotifyContentChanged();
}

std::span<const float> Samples(const TTimeDomain& Domain, int32_t Channel) {
  if (Channel < 0 || Channel >= Domain.Channels().Count()) return {};
  const TSingleArray& data = Domain.Channels().Items(Channel).ChannelData;
  return std::span<const float>(data).first(
      static_cast<std::size_t>(std::min<TFrame>(Domain.MaximumTime(), Length(data))));
}
