// "analyze": the room-acoustic figures (ISO 3382-1) of impulse responses in
// sound files, per band, as a table, CSV or JSON. The files are read and
// analysed in parallel, one per core the process may use, as many at once
// as the memory holds; a file's channels are read and analysed one by one.
// The output keeps the order of the arguments.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>

#include "analysis/MicrophoneCorrection.h"
#include "analysis/ParallelFor.h"
#include "analysis/RoomAcoustics.h"
#include "analysis/RoomAverage.h"
#include "analysis/SoundStrength.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrorText.h"
#include "cli/CliErrors.h"
#include "cli/FileChannels.h"
#include "cli/MemoryBudget.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/RoomAverageOutput.h"
#include "cli/RoomFiguresOutput.h"
#include "cli/SampleRefusal.h"
#include "cli/SofaOptions.h"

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
  // The responses' figures averaged as well (source-microphone pairs).
  bool Average = false;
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

// What one channel of Frames frames needs: its samples and a band in flight.
std::size_t ChannelBytes(TFrame Frames) {
  return sizeof(float) * static_cast<std::size_t>(std::max<TFrame>(Frames, 0)) +
         RoomAnalysisBandBytes(Frames);
}

// Refused before anything is read when even one band cannot fit, with the
// length that would.
void RefuseTooLong(const std::string& File, TFrame Frames, double Rate) {
  const std::size_t needed = ChannelBytes(Frames), budget = AnalysisMemoryBudget();
  if (needed <= budget) return;
  const double fits = static_cast<double>(budget) / static_cast<double>(ChannelBytes(1)) / Rate;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.0f", std::floor(fits));
  throw ECommandError(
      TCommandErrorCode::ceUnusableFile,
      "\"" + File + "\" is too long to analyse here: its " + std::to_string(Frames) +
          " frames need about " + MemoryText(needed) + ", more than the " + MemoryText(budget) +
          " it may use (half the memory available, less under ulimit -v). Analyse "
          "its first " +
          seconds + " s (sox \"" + File + "\" part.wav trim 0 " + seconds + ") or free memory.");
}

// One channel of File read and analysed, with as many bands in flight as
// the memory budget holds.
TRoomAnalysis AnalyzeChannel(const std::string& File, int32_t Channel,
                             const TAnalyzeOptions& Options, int32_t Threads) {
  TChannelSamples samples = ReadChannel(File, Channel);
  RefuseUnanalysableResponse(File, samples.Samples, Channel);
  if (Options.Calibration) DivideOutMicrophone(samples.Samples, samples.Rate, *Options.Calibration);
  const auto frames = static_cast<TFrame>(samples.Samples.size());
  const std::size_t perBand = std::max<std::size_t>(RoomAnalysisBandBytes(frames), 1);
  const std::size_t free = AnalysisMemoryBudget();
  TRoomAnalysisOptions analysis;
  analysis.Bands = BandSetNames().at(Options.Bands);
  analysis.Threads = static_cast<int32_t>(std::clamp<std::size_t>(
      free / perBand, 1, static_cast<std::size_t>(Threads > 0 ? Threads : UsableCores())));
  try {
    TRoomAnalysis room = AnalyzeRoom(samples.Samples, samples.Rate, analysis);
    if (Options.Distance) AddSoundStrength(room, samples.Samples, *Options.Distance);
    return room;
  } catch (const std::bad_alloc&) {
    throw ECommandError(TCommandErrorCode::ceOutOfMemory,
                        "\"" + File + "\": the memory ran out analysing its " +
                            std::to_string(frames) + " frames (about " + MemoryText(perBand) +
                            " per band): close other programs or analyse a shorter part of it.");
  }
}

TFileResult AnalyzeFile(const std::string& File, const TAnalyzeOptions& Options, int32_t Threads) {
  TFileResult result;
  try {
    const std::vector<int32_t> channels =
        FileChannels(File, Options.Channel,
                     [&](TFrame Frames, double Rate) { RefuseTooLong(File, Frames, Rate); });
    // A channel at a time: a many-channel file never lies in memory whole.
    for (const int32_t c : channels)
      result.Channels.push_back({File, c, AnalyzeChannel(File, c, Options, Threads)});
  } catch (const std::exception& error) {
    result.Error = CliErrorText(error);
  }
  return result;
}

void Analyze(TAnalyzeOptions& Options) {
  Options.Calibration = MicCalFrom(Options.MicCal);
  std::vector<TFileResult> results(Options.Files.size());
  // Files in parallel; a single file's bands in parallel instead.
  const bool several = Options.Files.size() > 1;
  // Each file in flight holds its samples and one band.
  const int32_t inFlight = FilesInFlight(Options.Files, [](TFrame Frames) {
    return RoomAnalysisBandBytes(Frames) + sizeof(float) * static_cast<std::size_t>(Frames);
  });
  ParallelFor(static_cast<int64_t>(Options.Files.size()), inFlight, [&](int64_t i) {
    const auto k = static_cast<std::size_t>(i);
    results[k] = AnalyzeFile(Options.Files[k], Options, several ? 1 : 0);
  });

  // One file's failure is the command's; of several, each is told and the rest printed.
  std::vector<std::string> errors;
  std::vector<TAnalyzedChannel> channels;
  for (TFileResult& result : results) {
    errors.push_back(result.Error);
    for (TAnalyzedChannel& channel : result.Channels)
      channels.push_back(std::move(channel));
  }
  const std::size_t failed = TellFileErrors(errors);
  if (Options.Average && channels.size() < 2)
    throw ECommandError(TCommandErrorCode::ceFilesFailed,
                        "--average needs two responses or more, and " +
                            std::to_string(channels.size()) +
                            (channels.size() == 1 ? " was" : " were") +
                            " analysed: give the files of every source-microphone pair.");
  std::optional<TRoomAverage> average;
  if (Options.Average) {
    std::vector<const TRoomAnalysis*> analyses;
    for (const TAnalyzedChannel& channel : channels)
      analyses.push_back(&channel.Analysis);
    average = AverageRoomAnalyses(analyses);
  }
  if (Options.Format == "table") {
    WriteRoomTable(std::cout, channels);
    if (average) WriteRoomAverageTable(std::cout, *average, channels);
  } else {
    for (const std::string& warning : ResponseWarnings(channels))
      std::cerr << warning << '\n';
    if (Options.Format == "csv") {
      WriteRoomCsv(std::cout, channels, average ? kRoomAverageCsvColumns : "");
      if (average) WriteRoomAverageCsvRows(std::cout, *average, channels);
    } else if (average) {
      std::cout << "{\"responses\": ";
      WriteRoomJson(std::cout, channels, true);
      std::cout << ", \"average\": ";
      WriteRoomAverageJson(std::cout, *average, channels);
      std::cout << "}\n";
    } else {
      WriteRoomJson(std::cout, channels);
    }
  }
  std::cout.flush();
  ThrowIfFilesFailed(failed, results.size());
}
} // namespace

TCliCommand AnalyzeCommand() {
  return {
      "analyze", "Room-acoustic figures (ISO 3382-1) of impulse responses, per band",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TAnalyzeOptions>();
        Command.add_option("FILE", options->Files, "impulse responses (WAV, AIFF, AU or SOFA)")
            ->required();
        Command.add_option("--bands", options->Bands, "none (broadband only), octave, third")
            ->check(CLI::IsMember({"none", "octave", "third"}))
            ->capture_default_str();
        Command
            .add_option("--channel", options->Channel,
                        "analyse this channel only (from 0); default: each")
            ->check(CLI::Validator(
                [](std::string& Text) -> std::string {
                  int32_t channel = 0;
                  if (!CLI::detail::lexical_cast(Text, channel) || channel < 0)
                    return "\"" + Text + "\" is no channel: they count from 0";
                  return {};
                },
                "CHANNEL (0 or more)"));
        Command.add_option("--format", options->Format, "table, csv or json")
            ->check(CLI::IsMember({"table", "csv", "json"}))
            ->capture_default_str();
        AddMicCalOption(Command, options->MicCal);
        AddSofaOptions(Command);
        Command
            .add_option("--distance", options->Distance,
                        "source-receiver distance in metres (at least 3): adds sound strength G, "
                        "the direct sound taken as the free-field reference (6 ms around the "
                        "onset)")
            ->check(CLI::Range(kLeastSourceDistanceM, 1e4));
        Command.add_flag(
            "--average", options->Average,
            "also the mean over the responses (source-microphone pairs) of each figure per "
            "band, with the standard deviation of T20 and T30 by ISO 3382-2 (N the number of "
            "responses); JSON is then {\"responses\": [...], \"average\": {...}}");
        Command.footer(
            "EDT, T20, T30 (s), C50, C80 (dB), D50, Ts (ms), PNR and INR (dB) for the "
            "broadband response and each band; a figure the band's dynamic range "
            "cannot support is missing (\u2014, empty, null) and the warnings say why; JSON "
            "also gives each band's curvature_pct, 100 (T30 / T20 - 1), flagged above "
            "10 %.");
        return [options] { Analyze(*options); };
      }};
}
