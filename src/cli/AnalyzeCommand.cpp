// "analyze": the room-acoustic figures (ISO 3382-1) of impulse responses in
// sound files, per band, as a table, CSV or JSON. The files are read and
// analysed in parallel, one per hardware thread; the output keeps the order
// of the arguments.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "analysis/MicrophoneCorrection.h"
#include "analysis/ParallelFor.h"
#include "analysis/RoomAcoustics.h"
#include "analysis/SoundStrength.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/RoomFiguresOutput.h"

namespace {
struct TAnalyzeOptions {
  std::vector<std::string> Files;
  std::string Bands = "octave";
  std::optional<int32_t> Channel;
  std::string Format = "table";
  std::string MicCal;
  // Metres from the source; unset: no sound strength.
  std::optional<double> Distance;
  // Read from MicCal before the files are.
  std::optional<TMicrophoneCalibration> Calibration;
};

const std::map<std::string, TBandSet>& BandSetNames() {
  static const std::map<std::string, TBandSet> names{{"none", TBandSet::bsBroadband},
                                                     {"octave", TBandSet::bsOctave},
                                                     {"third", TBandSet::bsThirdOctave}};
  return names;
}

// The analysed channels of one file, or why there are none.
struct TFileResult {
  std::vector<TAnalyzedChannel> Channels;
  std::string Error;
};

TFileResult AnalyzeFile(const std::string& File, const TAnalyzeOptions& Options, int32_t Threads) {
  TFileResult result;
  try {
    TAudioChannels audio = ReadAllChannels(File);
    const auto count = static_cast<int32_t>(audio.Channels.size());
    if (Options.Channel && *Options.Channel >= count)
      throw ECommandError("\"" + File + "\" has " + std::to_string(count) +
                          (count == 1 ? " channel" : " channels") + ": --channel " +
                          std::to_string(*Options.Channel) +
                          " is not among them (they count from 0).");
    TRoomAnalysisOptions analysis;
    analysis.Bands = BandSetNames().at(Options.Bands);
    analysis.Threads = Threads;
    for (int32_t c = Options.Channel.value_or(0);
         c < (Options.Channel ? *Options.Channel + 1 : count); ++c) {
      if (Options.Calibration)
        DivideOutMicrophone(audio.Channels[static_cast<std::size_t>(c)], audio.Rate,
                            *Options.Calibration);
      const TSingleArray& samples = audio.Channels[static_cast<std::size_t>(c)];
      TRoomAnalysis room = AnalyzeRoom(samples, audio.Rate, analysis);
      if (Options.Distance) AddSoundStrength(room, samples, *Options.Distance);
      result.Channels.push_back({File, c, std::move(room)});
    }
  } catch (const std::exception& error) {
    result.Error = error.what();
  }
  return result;
}

void Analyze(TAnalyzeOptions& Options) {
  Options.Calibration = MicCalFrom(Options.MicCal);
  std::vector<TFileResult> results(Options.Files.size());
  // Files in parallel; a single file's bands in parallel instead.
  const bool several = Options.Files.size() > 1;
  ParallelFor(static_cast<int64_t>(Options.Files.size()), 0, [&](int64_t i) {
    const auto k = static_cast<std::size_t>(i);
    results[k] = AnalyzeFile(Options.Files[k], Options, several ? 1 : 0);
  });

  // One file's failure is the command's; of several, each is told and the rest printed.
  if (!several && !results[0].Error.empty()) throw ECommandError(results[0].Error);
  std::vector<TAnalyzedChannel> channels;
  std::size_t failed = 0;
  for (TFileResult& result : results) {
    if (!result.Error.empty()) {
      std::cerr << "zezavo-cli: " << result.Error << '\n';
      ++failed;
    }
    for (TAnalyzedChannel& channel : result.Channels)
      channels.push_back(std::move(channel));
  }
  if (Options.Format == "table") {
    WriteRoomTable(std::cout, channels);
  } else {
    for (const std::string& warning : ResponseWarnings(channels))
      std::cerr << warning << '\n';
    (Options.Format == "csv" ? WriteRoomCsv : WriteRoomJson)(std::cout, channels);
  }
  std::cout.flush();
  if (failed)
    throw ECommandError(std::to_string(failed) + " of " + std::to_string(results.size()) +
                        " files could not be analysed: see above.");
}
} // namespace

TCliCommand AnalyzeCommand() {
  return {
      "analyze", "Room-acoustic figures (ISO 3382-1) of impulse responses, per band",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TAnalyzeOptions>();
        Command.add_option("FILE", options->Files, "impulse responses (WAV, AIFF, AU)")->required();
        Command.add_option("--bands", options->Bands, "none (broadband only), octave, third")
            ->check(CLI::IsMember({"none", "octave", "third"}))
            ->capture_default_str();
        Command
            .add_option("--channel", options->Channel,
                        "analyse this channel only (from 0); default: each")
            ->check(CLI::NonNegativeNumber);
        Command.add_option("--format", options->Format, "table, csv or json")
            ->check(CLI::IsMember({"table", "csv", "json"}))
            ->capture_default_str();
        AddMicCalOption(Command, options->MicCal);
        Command
            .add_option("--distance", options->Distance,
                        "source-receiver distance in metres (at least 3): adds sound strength G, "
                        "the direct sound taken as the free-field reference (6 ms around the "
                        "onset)")
            ->check(CLI::Range(kLeastSourceDistanceM, 1e4));
        Command.footer("EDT, T20, T30 (s), C50, C80 (dB), D50, Ts (ms), PNR and INR (dB) for the "
                       "broadband response and each band; a figure the band's dynamic range "
                       "cannot support is missing (\u2014, empty, null) and the warnings say why.");
        return [options] { Analyze(*options); };
      }};
}
