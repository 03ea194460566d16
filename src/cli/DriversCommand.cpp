// "drivers": the driver list, and what each usable driver offers.
#include <CLI/CLI.hpp>
#include <iostream>

#include "asio/AsioHost.h"
#include "cli/CliCommand.h"
#include "cli/DeviceOptions.h"

namespace {
void ListChannels(const char* Kind, const std::vector<ASIOChannelInfo>& Channels) {
  for (const ASIOChannelInfo& channel : Channels)
    std::cout << "    " << Kind << ' ' << channel.channel << "  " << channel.name << '\n';
}

void ListDrivers() {
  TASIOHost host;
  WarnAboutDiscovery(host);
  for (std::size_t i = 0; i < host.DriverList().size(); ++i) {
    std::cout << i << "  " << host.DriverList()[i] << '\n';
    host.SetDriverIndex(static_cast<int32_t>(i));
    if (!host.DriverLoaded() || !host.BuffersCreated()) {
      std::cout << "    cannot be opened now"
                << (host.DriverProblem().empty() ? "" : ": " + host.DriverProblem()) << '\n';
      continue;
    }
    std::cout << "    " << host.SampleRate() << " Hz, buffer " << host.BufferSize()
              << " samples, latency " << host.InputLatency() << " in + " << host.OutputLatency()
              << " out\n";
    if (!host.LatencyWarning().empty())
      std::cerr << "zezavo-cli: warning: " << host.DriverName() << ": " << host.LatencyWarning()
                << '\n';
    ListChannels("input ", host.InputChannelDetails());
    ListChannels("output", host.OutputChannelDetails());
  }
  host.SetDriverIndex(-1);
}
} // namespace

TCliCommand DriversCommand() {
  return {"drivers", "List the audio drivers with their channels, buffer size and rate",
          [](CLI::App&) -> TCommandRun { return ListDrivers; }};
}
