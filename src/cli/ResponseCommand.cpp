// "response": the frequency response of an impulse-response file, smoothed,
// gated and with the phase asked for, as text, FRD, CSV or JSON on stdout.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "analysis/FrequencyResponse.h"
#include "analysis/ResponseErrors.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/ResponseListing.h"
#include "signal/NumberFormat.h"

namespace {
struct TResponseOptions {
  std::string Input;
  std::string Smooth = "none";
  std::string Gate;
  std::string Fade;
  std::string Delay = "none";
  std::optional<double> From, To;
  std::string PointsPerOctave = "48";
  std::string Phase;
  bool Unwrap = false;
  std::string Format = "txt";
  int32_t Channel = 0;
};

const std::map<std::string, TListingFormat>& FormatNames() {
  static const std::map<std::string, TListingFormat> names{{"txt", TListingFormat::lfText},
                                                           {"frd", TListingFormat::lfFRD},
                                                           {"csv", TListingFormat::lfCSV},
                                                           {"json", TListingFormat::lfJSON}};
  return names;
}

TPhaseMode PhaseFrom(const std::string& Text) {
  for (const TPhaseMode mode :
       {TPhaseMode::pmNone, TPhaseMode::pmRaw, TPhaseMode::pmMinimum, TPhaseMode::pmExcess})
    if (Text == PhaseModeName(mode)) return mode;
  throw EUsageError("--phase " + Text + " is none of none, raw, minimum or excess.");
}

// A number that fills Text, or nothing.
std::optional<double> Number(const std::string& Text) {
  std::istringstream in(Text);
  double value = 0;
  if (!(in >> value) || !in.eof() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Comma-separated numbers: Least to Most of them.
std::vector<double> Numbers(const std::string& Text, std::size_t Least, std::size_t Most,
                            const std::string& Option, const std::string& Form) {
  std::vector<double> values;
  std::istringstream in(Text);
  for (std::string part; std::getline(in, part, ',');) {
    const std::optional<double> value = Number(part);
    if (!value) break;
    values.push_back(*value);
  }
  const std::size_t parts = static_cast<std::size_t>(std::count(Text.begin(), Text.end(), ',')) + 1;
  if (values.size() != parts || values.size() < Least || values.size() > Most)
    throw EUsageError(Option + " " + Text + " is not " + Form + ": write it as " + Form +
                      ", e.g. " + Option + " " + (Option == "--gate" ? "2,5" : "0.5,1") + ".");
  return values;
}

std::optional<TGate> GateFrom(const TResponseOptions& Options) {
  if (Options.Gate.empty()) {
    if (!Options.Fade.empty())
      throw EUsageError("--fade shapes a gate: give --gate START_MS,LENGTH_MS as well.");
    return std::nullopt;
  }
  const std::vector<double> gate = Numbers(Options.Gate, 2, 2, "--gate", "START_MS,LENGTH_MS");
  TGate result{gate[0], gate[1], gate[1] / 10, gate[1] / 10};
  if (!Options.Fade.empty()) {
    const std::vector<double> fades = Numbers(Options.Fade, 1, 2, "--fade", "IN_MS[,OUT_MS]");
    result.FadeInMs = fades[0];
    result.FadeOutMs = fades.back();
  }
  return result;
}

TDelayRemoval DelayFrom(const std::string& Text) {
  if (Text == "none") return {};
  if (Text == "auto") return {TDelayMode::dmAuto, 0};
  if (const std::optional<double> samples = Number(Text)) return {TDelayMode::dmSamples, *samples};
  throw EUsageError("--delay " + Text +
                    " is none of none, auto or a number of samples: write, "
                    "e.g., --delay auto or --delay 120.5.");
}

TResponseSettings SettingsFrom(const TResponseOptions& Options, TListingFormat Format) {
  TResponseSettings settings;
  TResponseView& view = settings.View;
  const std::optional<TSmoothing> smoothing = SmoothingFromText(Options.Smooth);
  if (!smoothing)
    throw EUsageError("--smooth " + Options.Smooth +
                      " is no smoothing: give none, 1/1, 1/2, 1/3, 1/6, 1/12, 1/24, 1/48, var or "
                      "erb.");
  view.Smoothing = *smoothing;
  settings.Gate = GateFrom(Options);
  settings.Delay = DelayFrom(Options.Delay);
  view.From = Options.From;
  view.To = Options.To;
  if (Options.PointsPerOctave == "bins") {
    view.Points = TFrequencyPoints::fpBins;
  } else {
    const std::optional<double> perOctave = Number(Options.PointsPerOctave);
    if (!perOctave || *perOctave != std::floor(*perOctave) || *perOctave < 1 ||
        *perOctave > kMostPointsPerOctave)
      throw EUsageError("--ppo " + Options.PointsPerOctave + " is neither \"bins\" nor 1 to " +
                        std::to_string(kMostPointsPerOctave) + " points per octave.");
    view.PointsPerOctave = static_cast<int32_t>(*perOctave);
  }
  // Text and FRD carry degrees in their third column, so they show the raw
  // phase unless told otherwise; CSV and JSON only what is asked for.
  const bool degreesColumn = Format == TListingFormat::lfText || Format == TListingFormat::lfFRD;
  view.Phase = Options.Phase.empty() ? (degreesColumn ? TPhaseMode::pmRaw : TPhaseMode::pmNone)
                                     : PhaseFrom(Options.Phase);
  view.UnwrapPhase = Options.Unwrap;
  view.GroupDelay = !degreesColumn && view.Phase != TPhaseMode::pmNone;
  return settings;
}

// What the listing's reader should know, on stderr.
void Warn(const TFrequencyResponse& Response) {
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
  const TChannelSamples samples = ReadChannel(Options.Input, Options.Channel);
  source.FileName = Options.Input;
  source.Channel = Options.Channel;
  source.Channels = samples.Channels;
  source.Rate = samples.Rate;
  source.Samples = static_cast<TFrame>(samples.Samples.size());
  TFrequencyResponse response;
  try {
    response = ComputeFrequencyResponse(samples.Samples, samples.Rate, source.Settings);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError("\"" + Options.Input + "\": " + error.what());
  }
  WriteResponseListing(std::cout, format, source, response);
  std::cout.flush();
  Warn(response);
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
        Command.add_option("--smooth", o.Smooth,
                           "none (default), 1/1, 1/2, 1/3, 1/6, 1/12, 1/24, 1/48 octave, var "
                           "(1/48 octave below 100 Hz widening to 1/3 above 10 kHz) or erb");
        Command.add_option("--gate", o.Gate,
                           "START_MS,LENGTH_MS: only this window of the response (times from "
                           "its first sample); valid from 1/LENGTH up (default: the whole "
                           "response)");
        Command.add_option("--fade", o.Fade,
                           "IN_MS[,OUT_MS]: the gate's half-Hann fades (default a tenth of the "
                           "gate's length each)");
        Command.add_option("--delay", o.Delay,
                           "none (default), auto (the peak's) or SAMPLES: the pure delay taken "
                           "out before the phase is shown");
        Command
            .add_option("--from", o.From,
                        "lowest frequency in Hz (default 20, or 1/gate length when higher)")
            ->check(CLI::NonNegativeNumber);
        Command.add_option("--to", o.To, "highest frequency in Hz (default half the rate)")
            ->check(CLI::PositiveNumber);
        Command.add_option("--ppo", o.PointsPerOctave,
                           "points per octave on a logarithmic axis (1 to 1000, default 48), or "
                           "\"bins\" for every bin of the transform");
        Command
            .add_option("--phase", o.Phase,
                        "none, raw (measured), minimum (minimum-phase) or excess (raw minus "
                        "minimum); default raw for txt and frd, none for csv and json")
            ->check(CLI::IsMember({"none", "raw", "minimum", "excess"}));
        Command.add_flag("--unwrap", o.Unwrap, "continuous phase instead of -180 ... 180 degrees");
        Command
            .add_option("--format", o.Format,
                        "txt (default) or frd: \"*\" notes, then \"frequency dB degrees\" lines; "
                        "csv: a header row, with group_delay_ms beside a phase; json: arrays")
            ->check(CLI::IsMember({"txt", "frd", "csv", "json"}));
        Command.footer("Levels are in dB re a unit impulse. Group delays (csv, json) belong to "
                       "the phase shown.");
        return [options] { ShowResponse(*options); };
      }};
}
