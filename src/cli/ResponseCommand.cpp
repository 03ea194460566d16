// "response": the frequency response of an impulse-response file, smoothed,
// gated and with the phase asked for, as text, FRD, CSV or JSON on stdout.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "analysis/FrequencyResponse.h"
#include "analysis/ResponseListing.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/ResponseAverageFiles.h"
#include "cli/ResponseOptions.h"
#include "cli/SofaOptions.h"
#include "cli/SplOption.h"
#include "signal/NumberFormat.h"

namespace {
struct TResponseOptions {
  std::vector<std::string> Inputs;
  std::string Average; // empty: one file
  TResponseShapeOptions Shape;
  std::string PointsPerOctave = "48";
  std::string Format = "txt";
  int32_t Channel = 0;
  std::string MicCal;
  TSplOptions Spl;
};

const std::map<std::string, TListingFormat>& FormatNames() {
  static const std::map<std::string, TListingFormat> names{{"txt", TListingFormat::lfText},
                                                           {"frd", TListingFormat::lfFRD},
                                                           {"csv", TListingFormat::lfCSV},
                                                           {"json", TListingFormat::lfJSON}};
  return names;
}

TResponseSettings SettingsFrom(const TResponseOptions& Options, TListingFormat Format) {
  const TResponseShapeOptions& shape = Options.Shape;
  TResponseSettings settings = ShapeSettings(shape);
  TResponseView& view = settings.View;
  if (Options.PointsPerOctave == "bins") {
    view.Points = TFrequencyPoints::fpBins;
  } else {
    const std::optional<double> perOctave = NumberFrom(Options.PointsPerOctave);
    if (!perOctave || *perOctave != std::floor(*perOctave) || *perOctave < 1 ||
        *perOctave > kMostPointsPerOctave)
      throw EUsageError("--ppo " + Options.PointsPerOctave + " is neither \"bins\" nor 1 to " +
                        std::to_string(kMostPointsPerOctave) + " points per octave.");
    view.PointsPerOctave = static_cast<int32_t>(*perOctave);
  }
  // Every format carries the raw phase unless told otherwise, CSV and JSON
  // its group delay beside it: the window's Export writes the same columns.
  const bool degreesOnly = Format == TListingFormat::lfText || Format == TListingFormat::lfFRD;
  view.Phase = shape.Phase.empty() ? TPhaseMode::pmRaw : PhaseFrom(shape.Phase);
  view.GroupDelay = !degreesOnly && view.Phase != TPhaseMode::pmNone;
  return settings;
}

// What the listing's reader should know, on stderr.
void Warn(const TFrequencyResponse& Response, const TResponseSettings& Settings) {
  if (Settings.Gate && Response.GateCoveredMs < Settings.Gate->LengthMs)
    std::cerr << "Note: the response ends " << FloatToStrGeneral(Response.GateCoveredMs, 6)
              << " ms into the " << FloatToStrGeneral(Settings.Gate->LengthMs, 6)
              << " ms gate, so the gated response holds data from "
              << FloatToStrGeneral(Response.GateLowestFrequency, 6)
              << " Hz up only; open the gate earlier for more.\n";
  if (Response.GateLowestFrequency > Response.From)
    std::cerr << "Note: the gate supports the response from "
              << FloatToStrGeneral(Response.GateLowestFrequency, 6)
              << " Hz up; the points below say little about the system.\n";
  if (Response.MinimumPhaseDeviationDB > kMinimumPhaseToleranceDB)
    std::cerr << "Warning: the minimum-phase response keeps the magnitude only within "
              << FloatToStrGeneral(Response.MinimumPhaseDeviationDB, 3) << " dB (cepstrum of "
              << Response.MinimumPhaseLength
              << " points); gate or trim the response to shorten its cepstrum.\n";
}

// The levels scale with the samples; the phase does not change.
void ScaleToSpl(const TSplLevel& Spl, TSingleArray& Samples) {
  const auto factor = static_cast<float>(std::pow(10.0, Spl.OffsetDB / 20));
  for (float& v : Samples)
    v *= factor;
}

// Several files as one curve; a power or dB average has no phase to list.
void ShowAverage(const TResponseOptions& Options, TListingFormat Format) {
  TListingSource source;
  source.Settings = SettingsFrom(Options, Format);
  const bool vector = Options.Average == "vector";
  if (!vector) {
    if (!Options.Shape.Phase.empty() && Options.Shape.Phase != "none")
      throw EUsageError("--average " + Options.Average +
                        " drops the phase: leave --phase out, or average with --average "
                        "vector.");
    source.Settings.View.Phase = TPhaseMode::pmNone;
    source.Settings.View.GroupDelay = false;
  }
  const TAveragedFiles average =
      AverageFiles(Options.Inputs, Options.Channel, MicCalFrom(Options.MicCal), source.Settings,
                   Options.Average, [&](const std::string& File, TSingleArray& Samples) {
                     if (const std::optional<TSplLevel> spl = SplLevelOf(File, Options.Spl)) {
                       ScaleToSpl(*spl, Samples);
                       source.LevelNote = spl->Note;
                     }
                   });
  source.FileName = "the average of " + std::to_string(Options.Inputs.size()) + " files";
  source.AverageNote = average.Note;
  source.Channel = Options.Channel;
  source.Channels = average.Channels;
  source.Rate = average.Rate;
  source.Samples = average.Samples;
  WriteResponseListing(std::cout, Format, source, average.Average.Response);
  std::cout.flush();
  Warn(average.Average.Response, source.Settings);
}

void ShowResponse(const TResponseOptions& Options) {
  const TListingFormat format = FormatNames().at(Options.Format);
  if (!Options.Average.empty()) return ShowAverage(Options, format);
  if (Options.Inputs.size() > 1)
    throw EUsageError("response lists one file; several are listed as one curve with --average "
                      "power, vector or db.");
  const std::string& input = Options.Inputs.front();
  TListingSource source;
  source.Settings = SettingsFrom(Options, format);
  const std::optional<TSplLevel> spl = SplLevelOf(input, Options.Spl);
  TChannelSamples samples =
      ReadCalibratedChannel(input, Options.Channel, MicCalFrom(Options.MicCal));
  if (spl) {
    ScaleToSpl(*spl, samples.Samples);
    source.LevelNote = spl->Note;
  }
  source.FileName = input;
  source.Channel = Options.Channel;
  source.Channels = samples.Channels;
  source.Rate = samples.Rate;
  source.Samples = static_cast<TFrame>(samples.Samples.size());
  const TFrequencyResponse response =
      ResponseOf(samples.Samples, samples.Rate, source.Settings, input);
  WriteResponseListing(std::cout, format, source, response);
  std::cout.flush();
  Warn(response, source.Settings);
}
} // namespace

TCliCommand ResponseCommand() {
  return {
      "response",
      "Write the frequency response of an impulse-response file: smoothed, gated, with phase",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TResponseOptions>();
        TResponseOptions& o = *options;
        Command
            .add_option("IR", o.Inputs,
                        "the impulse response (WAV, AIFF, AU or SOFA); with --average, several")
            ->required();
        AddAverageOption(Command, o.Average);
        Command.add_option("--channel", o.Channel, "the file's channel to analyse (default 0)")
            ->check(CLI::Range(0, 1023));
        AddResponseShapeOptions(Command, o.Shape);
        AddMicCalOption(Command, o.MicCal);
        AddSofaOptions(Command);
        AddSplOptions(Command, o.Spl);
        Command.add_option("--ppo", o.PointsPerOctave,
                           "points per octave on a logarithmic axis (1 to 1000, default 48), or "
                           "\"bins\" for every bin of the transform");
        AddPhaseOptions(Command, o.Shape, "raw");
        Command
            .add_option("--format", o.Format,
                        "txt (default) or frd: \"*\" notes, then \"frequency dB degrees\" lines; "
                        "csv: a header row, with group_delay_ms beside a phase; json: arrays")
            ->check(CLI::IsMember({"txt", "frd", "csv", "json"}));
        Command.footer("Levels are in dB re a unit impulse. Group delays (csv, json) belong to "
                       "the phase shown. A smoothed phase is taken with the delay to the "
                       "response's peak out and put back after.");
        return [options] { ShowResponse(*options); };
      }};
}
