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
#include "cli/ResponseOptions.h"
#include "cli/SplOption.h"
#include "signal/NumberFormat.h"

namespace {
struct TResponseOptions {
  std::string Input;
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

void ShowResponse(const TResponseOptions& Options) {
  const TListingFormat format = FormatNames().at(Options.Format);
  TListingSource source;
  source.Settings = SettingsFrom(Options, format);
  const std::optional<TSplLevel> spl = SplLevelOf(Options.Input, Options.Spl);
  TChannelSamples samples =
      ReadCalibratedChannel(Options.Input, Options.Channel, MicCalFrom(Options.MicCal));
  // The levels scale with the samples; the phase does not change.
  if (spl) {
    const auto factor = static_cast<float>(std::pow(10.0, spl->OffsetDB / 20));
    for (float& v : samples.Samples)
      v *= factor;
    source.LevelNote = spl->Note;
  }
  source.FileName = Options.Input;
  source.Channel = Options.Channel;
  source.Channels = samples.Channels;
  source.Rate = samples.Rate;
  source.Samples = static_cast<TFrame>(samples.Samples.size());
  const TFrequencyResponse response =
      ResponseOf(samples.Samples, samples.Rate, source.Settings, Options.Input);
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
        Command.add_option("IR", o.Input, "the impulse response (WAV, AIFF or AU)")->required();
        Command.add_option("--channel", o.Channel, "the file's channel to analyse (default 0)")
            ->check(CLI::Range(0, 1023));
        AddResponseShapeOptions(Command, o.Shape);
        AddMicCalOption(Command, o.MicCal);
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
