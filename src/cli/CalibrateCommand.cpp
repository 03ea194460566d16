// "calibrate": the input's full-scale level from an acoustic calibrator.
// It records the calibrator's tone on the chosen input (the output stays
// silent), checks that it is one steady tone near 1 kHz
// (analysis/CalibratorTone.h) and prints the SPL of a sine whose peak
// reaches sample value 1.0: the calibrator's level minus the tone's peak
// level in dBFS.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/CalibratorTone.h"
#include "asio/AsioHost.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/DeviceOptions.h"
#include "cli/Interrupts.h"
#include "measurement/HostSetup.h"
#include "measurement/SteadyTone.h"
#include "signal/JsonText.h"

namespace {
struct TCalibrateOptions {
  TDeviceOptions Device;
  double Level = 94;
  double Seconds = 5;
  bool Json = false;
};

std::string Fixed(double Value, int Decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  return text;
}

void Calibrate(const TCalibrateOptions& Options) {
  TASIOHost host;
  OpenDevice(host, Options.Device);
  TSteadyToneSettings settings;
  settings.Seconds = Options.Seconds;
  const TInterruptScope scope;
  TSteadyToneResult recorded = RunSteadyTone(host, settings, [] { return Interrupted(); });
  host.ServiceDriverRequests();
  if (!recorded.Problem.empty()) throw ECommandError(TCommandErrorCode::ceFailed, recorded.Problem);
  const TCalibratorReading reading = ReadCalibratorTone(recorded.Recording, host.SampleRate());
  if (!reading.Problem.empty()) throw ECommandError(TCommandErrorCode::ceFailed, reading.Problem);

  const double fullScale = Options.Level - reading.LevelDBFS;
  const int32_t input = host.InputChannelOffset();
  const auto& channels = host.InputChannelDetails();
  const std::string name = input < static_cast<int32_t>(channels.size())
                               ? ChannelName(channels[static_cast<std::size_t>(input)])
                               : std::string();
  if (Options.Json) {
    std::cout << "{\"input\": " << input << ", \"input_name\": " << JsonString(name)
              << ", \"calibrator_db_spl\": " << JsonNumber(Options.Level)
              << ", \"input_full_scale_db_spl\": " << JsonNumber(fullScale)
              << ", \"frequency_hz\": " << JsonNumber(reading.FrequencyHz)
              << ", \"level_dbfs\": " << JsonNumber(reading.LevelDBFS)
              << ", \"steadiness_db\": " << JsonNumber(reading.SteadinessDB)
              << ", \"purity_db\": " << JsonNumber(reading.PurityDB) << "}\n";
    return;
  }
  std::cout << "Input " << input << " (" << name << "): full scale " << Fixed(fullScale, 1)
            << " dB SPL\n"
            << "Calibrator: " << Fixed(Options.Level, 1) << " dB SPL heard at "
            << Fixed(reading.FrequencyHz, 1) << " Hz, " << Fixed(reading.LevelDBFS, 2)
            << " dBFS peak, steady within " << Fixed(reading.SteadinessDB, 3)
            << " dB, harmonics and noise " << Fixed(reading.PurityDB, 1) << " dB below\n";
}
} // namespace

TCliCommand CalibrateCommand() {
  return {
      "calibrate", "Calibrate an input with an acoustic calibrator: its full-scale level in dB SPL",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TCalibrateOptions>();
        AddDeviceOptions(Command, options->Device);
        Command
            .add_option("--level", options->Level,
                        "the calibrator's level in dB SPL (re 20 uPa), as on it: 94 or 114 "
                        "(40 to 160)")
            ->required()
            ->check(CLI::Range(40.0, 160.0));
        Command.add_option("--seconds", options->Seconds, "seconds recorded (1 to 60, default 5)")
            ->check(CLI::Range(1.0, 60.0));
        Command.add_flag("--json", options->Json,
                         "one JSON object: input_full_scale_db_spl, frequency_hz, level_dbfs "
                         "(the tone's peak), steadiness_db, purity_db");
        Command.footer("Put the calibrator on the microphone and switch it on first. The "
                       "tone must be one sine within 5 % of 1 kHz, steady within 0.2 dB, "
                       "with harmonics and noise at least 30 dB below it. Give the result "
                       "to measure as --input-full-scale.");
        return [options] { Calibrate(*options); };
      }};
}
