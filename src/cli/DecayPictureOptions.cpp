#include "cli/DecayPictureOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "analysis/ResponseErrors.h"
#include "cli/CliErrors.h"
#include "cli/ResponseOptions.h"
#include "cli/SampleRefusal.h"

void AddDecayPictureOptions(CLI::App& Command, TDecayPictureOptions& o) {
  Command.add_option("IR", o.Input, "the impulse response (WAV, AIFF or AU)")->required();
  Command.add_option("--channel", o.Channel, "the file's channel to analyse (default 0)")
      ->check(CLI::Range(0, 1023));
  Command.add_option("--from", o.From, "lowest frequency in Hz (default 20)")
      ->check(FrequencyCheck(true));
  Command.add_option("--to", o.To, "highest frequency in Hz (default half the rate)")
      ->check(FrequencyCheck(true));
  Command
      .add_option("--format", o.Format,
                  "csv (default): a \"time_ms,frequency_hz,level_db\" row per point; json: the "
                  "settings, both axes and a level matrix, a row per time")
      ->check(CLI::IsMember({"csv", "json"}));
}

TDecayGrid DecayGridFrom(const TDecayPictureOptions& Options, int32_t PointsPerOctave) {
  return {Options.From, Options.To, PointsPerOctave, 0};
}

void ShowDecayPicture(
    const TDecayPictureOptions& Options, TDecayPictureSource Source,
    const std::function<TDecayPicture(const TChannelSamples&, TDecayPictureSource&)>& Compute) {
  const TChannelSamples samples = ReadFiniteChannel(Options.Input, Options.Channel);
  Source.FileName = Options.Input;
  Source.Channel = Options.Channel;
  TDecayPicture picture;
  try {
    picture = Compute(samples, Source);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + Options.Input + "\": " + error.what());
  }
  if (Options.Format == "json")
    WriteDecayPictureJson(std::cout, Source, picture);
  else
    WriteDecayPictureCsv(std::cout, picture);
  std::cout.flush();
}
