#include "cli/DeviceOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>

#include "asio/drivers/JackDriver.h"
#include "asio/drivers/JackSettings.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "cli/CliErrors.h"
#include "cli/NumberChecks.h"
#include "signal/NumberFormat.h"

namespace {
bool SameIgnoringCase(const std::string& A, const std::string& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

std::string Quoted(const std::string& Text) {
  return '"' + Text + '"';
}

std::string RateText(double Rate) {
  return FloatToStrGeneral(Rate, 10);
}

int32_t FindDriver(const TASIOHost& Host, const std::string& Driver) {
  const std::vector<std::string>& list = Host.DriverList();
  const std::string wanted = Driver.empty() ? kSimulatedLoopbackName : Driver;
  const bool index = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
  if (index) {
    const std::size_t n = wanted.size() > 9 ? list.size() : std::stoul(wanted);
    if (n < list.size()) return static_cast<int32_t>(n);
    throw ECommandError(TCommandErrorCode::ceDevice,
                        "There is no driver " + wanted + ": the list holds " +
                            std::to_string(list.size()) +
                            " (see \"zezavo-cli drivers\"); give an index or a name from it.");
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameIgnoringCase(list[i], wanted)) return static_cast<int32_t>(i);
  throw ECommandError(TCommandErrorCode::ceDevice,
                      "No driver is called " + Quoted(wanted) +
                          ": run \"zezavo-cli drivers\" for the list of drivers.");
}

// Selects the driver of Index and checks that it is ready to run.
void SelectDriver(TASIOHost& Host, int32_t Index) {
  Host.SetDriverIndex(Index);
  const std::string name = Quoted(Host.DriverList()[static_cast<std::size_t>(Index)]);
  std::string problem = Host.DriverProblem();
  if (!problem.empty() && problem.back() == '.') problem.pop_back();
  const std::string why = problem.empty() ? "" : " (" + problem + ")";
  if (!Host.DriverLoaded())
    throw ECommandError(TCommandErrorCode::ceDevice,
                        "The driver " + name + " could not be opened" + why +
                            ": check that its device (or audio server) is running and not in use, "
                            "or choose another driver.");
  if (!Host.BuffersCreated())
    throw ECommandError(TCommandErrorCode::ceDevice,
                        "The driver " + name + " could not create its buffers" + why +
                            ": check its settings, or choose another driver.");
}

void SelectRate(TASIOHost& Host, int32_t Index, double Rate) {
  if (Rate == Host.SampleRate()) return;
  Host.SetSampleRate(Rate);
  Host.ServiceDriverRequests();
  // The host keeps the asked-for rate even when the driver refused it; a
  // fresh load shows what the driver really runs at.
  Host.SetDriverIndex(-1);
  SelectDriver(Host, Index);
  if (Host.SampleRate() != Rate)
    throw ECommandError(TCommandErrorCode::ceDevice,
                        "The driver " + Quoted(Host.DriverName()) + " cannot run at " +
                            RateText(Rate) + " Hz (it runs at " + RateText(Host.SampleRate()) +
                            " Hz): choose a rate it supports.");
}

uint16_t Channel(int32_t Wanted, int32_t Count, const std::string& Kind, const std::string& Option,
                 const std::string& Driver) {
  if (Wanted < Count) return static_cast<uint16_t>(Wanted);
  throw ECommandError(TCommandErrorCode::ceNoSuchChannel,
                      Quoted(Driver) + " has " + std::to_string(Count) + " " + Kind + " channel" +
                          (Count == 1 ? "" : "s") +
                          (Count > 0 ? " (0 to " + std::to_string(Count - 1) + ")" : "") +
                          ": choose one with " + Option + ".");
}
} // namespace

void AddDeviceOptions(CLI::App& Command, TDeviceOptions& Options) {
  const std::string group = "Device";
  Command
      .add_option("--driver", Options.Driver,
                  "driver name or index from \"zezavo-cli drivers\" (default: the simulated "
                  "device)")
      ->group(group);
  Command.add_option("--input", Options.Input, "input channel that records (default 0)")
      ->check(CLI::Range(0, 1023))
      ->group(group);
  Command.add_option("--output", Options.Output, "output channel that plays (default 0)")
      ->check(CLI::Range(0, 1023))
      ->group(group);
  Command.add_option("--rate", Options.Rate, "sample rate in Hz (default: the driver's)")
      ->check(FiniteRange(1.0, 384000.0))
      ->group(group);
  Command
      .add_option("--connect-in", Options.ConnectIn,
                  "JACK: the port the input channel records from (\"client:port\"); the "
                  "other inputs then stay unconnected")
      ->group(group);
  Command
      .add_option("--connect-out", Options.ConnectOut,
                  "JACK: the port the output channel plays into (\"client:port\"); the "
                  "other outputs then stay unconnected")
      ->group(group);
  Command
      .add_option("--jack-channels", Options.JackChannels,
                  "JACK: channels offered each way, 1 to 256 (default: one per physical port, or "
                  "per audio port of the server when none is physical, as under PipeWire)")
      ->check(CLI::Range(1, 256))
      ->group(group);
  AddSimulatedDeviceOptions(Command, Options.Simulated);
}

namespace {
// Checks Port against the server's ports before the driver connects to it.
void CheckJackPort(const std::string& Port, bool Source, const std::string& Option) {
  std::string noAnswer;
  const std::vector<std::string> ports = ListJackPorts(Source, &noAnswer);
  if (std::find(ports.begin(), ports.end(), Port) != ports.end()) return;
  // A busy server is not a missing one.
  if (!noAnswer.empty())
    throw ECommandError(TCommandErrorCode::ceDevice,
                        noAnswer + " when asked for its ports, to check " + Option + " " +
                            Quoted(Port) + ": try again once the JACK server answers.");
  std::string known;
  for (const std::string& p : ports)
    known += "\n  " + p;
  throw ECommandError(
      TCommandErrorCode::ceDevice,
      "JACK has no " + std::string(Source ? "output" : "input") + " port " + Quoted(Port) +
          " for " + Option +
          (ports.empty() ? ": is the JACK server running?" : "; the ports it has are:" + known));
}

// Applies --connect-in and --connect-out to the channels chosen, before the
// driver is loaded (it connects its ports when it opens).
void ApplyJackConnections(const TDeviceOptions& Options) {
  if (!Options.ConnectIn.empty()) CheckJackPort(Options.ConnectIn, true, "--connect-in");
  if (!Options.ConnectOut.empty()) CheckJackPort(Options.ConnectOut, false, "--connect-out");
  SetJackInputConnection(Options.Input, Options.ConnectIn);
  SetJackOutputConnection(Options.Output, Options.ConnectOut);
  SetJackChannels(Options.JackChannels);
}
} // namespace

void WarnAboutDiscovery(const TASIOHost& Host) {
  for (const std::string& problem : Host.DiscoveryProblems())
    std::cerr << "zezavo-cli: warning: " << problem << '\n';
}

void OpenDevice(TASIOHost& Host, const TDeviceOptions& Options) {
  WarnAboutDiscovery(Host);
  Host.SetPreventClipping(TPreventClipping::pcDigital);
  Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);

  const int32_t index = FindDriver(Host, Options.Driver);
  const std::string& name = Host.DriverList()[static_cast<std::size_t>(index)];
  const bool simulated =
      Host.DriverEntries()[static_cast<std::size_t>(index)].ClassId == kSimulatedLoopbackClassId;
  if (!simulated && Options.Simulated.Given())
    throw EUsageError("The --sim-... options set the simulated device; " + Quoted(name) +
                      " is another driver.");
  if (simulated) ApplySimulatedDeviceOptions(Options.Simulated);
  const bool jack =
      Host.DriverEntries()[static_cast<std::size_t>(index)].ClassId == kJackDriverClassId;
  const bool connects = !Options.ConnectIn.empty() || !Options.ConnectOut.empty();
  if (connects && !jack)
    throw EUsageError("--connect-in and --connect-out connect JACK ports; " + Quoted(name) +
                      " is another driver (use --driver JACK).");
  if (Options.JackChannels > 0 && !jack)
    throw EUsageError("--jack-channels sets the JACK driver's channels; " + Quoted(name) +
                      " is another driver (use --driver JACK).");
  if (jack) ApplyJackConnections(Options);

  SelectDriver(Host, index);
  if (Options.Rate) SelectRate(Host, index, *Options.Rate);
  if (!Host.LatencyWarning().empty())
    std::cerr << "zezavo-cli: warning: " << Host.LatencyWarning() << '\n';
  Host.SetInputChannelOffset(
      Channel(Options.Input, Host.InputChannels(), "input", "--input", name));
  Host.SetOutputChannelOffset(
      Channel(Options.Output, Host.OutputChannels(), "output", "--output", name));
}

std::string DeviceSummary(const TASIOHost& Host) {
  return Host.DriverName() + ", " + RateText(Host.SampleRate()) + " Hz, buffer " +
         std::to_string(Host.BufferSize()) + " samples";
}
