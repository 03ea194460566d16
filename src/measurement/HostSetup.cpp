#include "measurement/HostSetup.h"

#include <cstring>

std::string ChannelName(const ASIOChannelInfo& Channel) {
  return std::string(Channel.name, strnlen(Channel.name, kAsioNameSize));
}

TMeasurementSetup HostMeasurementSetup(const TASIOHost& Host, const std::string& Excitation) {
  TMeasurementSetup setup;
  setup.Excitation = Excitation;
  setup.Device = Host.DriverName();
  for (const ASIOChannelInfo& channel : Host.InputChannelDetails())
    setup.InputNames.push_back(ChannelName(channel));
  const auto output = static_cast<std::size_t>(Host.OutputChannelOffset());
  if (output < Host.OutputChannelDetails().size())
    setup.OutputName = ChannelName(Host.OutputChannelDetails()[output]);
  return setup;
}
