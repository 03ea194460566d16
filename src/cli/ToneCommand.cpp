// "tone": a steady sine on the chosen output, to read the output's voltage
// with a voltmeter (for measure --output-full-scale) and to set levels.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <memory>

#include "asio/AsioHost.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/DeviceOptions.h"
#include "cli/Interrupts.h"
#include "measurement/HostSetup.h"
#include "measurement/SteadyTone.h"
#include "signal/NumberFormat.h"

namespace {
struct TToneOptions {
  TDeviceOptions Device;
  double Frequency = 1000;
  double Level = -20;
  double Seconds = 10;
};

void PlayTone(const TToneOptions& Options) {
  TASIOHost host;
  OpenDevice(host, Options.Device);
  if (!(Options.Frequency < host.SampleRate() / 2))
    throw EUsageError("--frequency " + FloatToStrGeneral(Options.Frequency, 7) +
                      " Hz is not below half the rate (" +
                      FloatToStrGeneral(host.SampleRate() / 2, 7) + " Hz): choose a lower one.");
  TSteadyToneSettings settings;
  settings.FrequencyHz = Options.Frequency;
  settings.Amplitude = std::pow(10.0, Options.Level / 20);
  settings.Seconds = Options.Seconds;
  settings.Record = false;
  const int32_t output = host.OutputChannelOffset();
  const auto& outputs = host.OutputChannelDetails();
  std::cerr << "Tone: " << FloatToStrGeneral(Options.Frequency, 7) << " Hz, "
            << FloatToStrGeneral(Options.Level, 7) << " dBFS peak, on output " << output;
  if (output < static_cast<int32_t>(outputs.size()))
    std::cerr << " (" << ChannelName(outputs[static_cast<std::size_t>(output)]) << ")";
  std::cerr << " for " << FloatToStrGeneral(Options.Seconds, 7) << " s; a full-scale sine reads "
            << FloatToStrGeneral(-Options.Level, 7) << " dB more (Ctrl-C stops)\n";
  const TInterruptScope scope;
  const TSteadyToneResult result = RunSteadyTone(host, settings, [] { return Interrupted(); });
  host.ServiceDriverRequests();
  if (!result.Problem.empty()) throw ECommandError(TCommandErrorCode::ceFailed, result.Problem);
}
} // namespace

TCliCommand ToneCommand() {
  return {"tone", "Play a steady sine on the output, to read its voltage or to set levels",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TToneOptions>();
            AddDeviceOptions(Command, options->Device);
            Command
                .add_option("--frequency", options->Frequency,
                            "Hz, above 0 and below half the rate (default 1000)")
                ->check(CLI::PositiveNumber);
            Command
                .add_option("--level", options->Level,
                            "peak level in dBFS, -120 to 0 (default -20)")
                ->check(CLI::Range(-120.0, 0.0));
            Command
                .add_option("--seconds", options->Seconds,
                            "how long it plays, 0.1 to 3600 (default 10)")
                ->check(CLI::Range(0.1, 3600.0));
            Command.footer("A voltmeter reads the RMS voltage V of the tone; a full-scale sine "
                           "then gives V * 10^(-LEVEL/20) volts: give that to measure as "
                           "--output-full-scale.");
            return [options] { PlayTone(*options); };
          }};
}
