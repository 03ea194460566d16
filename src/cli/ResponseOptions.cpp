#include "cli/ResponseOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "analysis/ResponseErrors.h"
#include "analysis/ResponseListing.h"
#include "cli/CliErrors.h"
#include "signal/NumberFormat.h"

namespace {
// Comma-separated numbers: Least to Most of them.
std::vector<double> Numbers(const std::string& Text, std::size_t Least, std::size_t Most,
                            const std::string& Option, const std::string& Form) {
  std::vector<double> values;
  std::istringstream in(Text);
  for (std::string part; std::getline(in, part, ',');) {
    const std::optional<double> value = NumberFrom(part);
    if (!value) break;
    values.push_back(*value);
  }
  const std::size_t parts = static_cast<std::size_t>(std::count(Text.begin(), Text.end(), ',')) + 1;
  if (values.size() != parts || values.size() < Least || values.size() > Most)
    throw EUsageError(Option + " " + Text + " is not " + Form + ": write it as " + Form +
                      ", e.g. " + Option + " " + (Option == "--gate" ? "2,5" : "0.5,1") + ".");
  return values;
}

} // namespace

// CLI11's own range checks print the largest double in full as the limit.
CLI::Validator FrequencyCheck(bool Positive) {
  return CLI::Validator(
      [Positive](std::string& Text) -> std::string {
        const std::optional<double> hz = NumberFrom(Text);
        if (!hz) return Text + " is not a number of hertz: write, e.g., 20 or 1e3";
        if (Positive ? *hz > 0 : *hz >= 0) return {};
        return Text + " Hz is " + (Positive ? "not above 0 Hz" : "below 0 Hz") +
               ": give a frequency " + (Positive ? "above 0 Hz" : "of 0 Hz or more") +
               ", up to half the sample rate";
      },
      Positive ? "HZ > 0" : "HZ >= 0");
}

void AddResponseShapeOptions(CLI::App& Command, TResponseShapeOptions& o) {
  Command.add_option("--smooth", o.Smooth,
                     "none (default), 1/1, 1/2, 1/3, 1/6, 1/12, 1/24, 1/48 octave, var "
                     "(1/48 octave below 100 Hz widening to 1/3 above 10 kHz) or erb");
  Command.add_option("--gate", o.Gate,
                     "START_MS,LENGTH_MS: only this window of the response, times from its "
                     "arrival (the last sample before it comes within 20 dB of its peak; a "
                     "negative start opens the gate before it); valid from 1/LENGTH up "
                     "(default: the whole response)");
  Command.add_option("--fade", o.Fade,
                     "IN_MS[,OUT_MS]: the gate's half-Hann fades (default: in over the part "
                     "of the gate before the arrival, at most a tenth of its length, so the "
                     "direct sound keeps its level; out over the last tenth)");
  Command
      .add_option("--gate-from", o.GateFrom,
                  "arrival (default) or start: what the gate's times count from, the "
                  "response's arrival or the file's first sample")
      ->check(CLI::IsMember({"arrival", "start"}));
  Command.add_option("--delay", o.Delay,
                     "none (default), auto (the peak's) or SAMPLES: the pure delay taken "
                     "out before the phase is shown");
  Command
      .add_option("--from", o.From,
                  "lowest frequency in Hz (default 20, or the gate's lowest valid frequency when "
                  "higher)")
      ->check(FrequencyCheck(false));
  Command.add_option("--to", o.To, "highest frequency in Hz (default half the rate)")
      ->check(FrequencyCheck(true));
}

void AddPhaseOptions(CLI::App& Command, TResponseShapeOptions& o, const std::string& Default) {
  Command
      .add_option("--phase", o.Phase,
                  "none, raw (measured), minimum (minimum-phase) or excess (raw minus "
                  "minimum); default " +
                      Default)
      ->check(CLI::IsMember({"none", "raw", "minimum", "excess"}));
  Command.add_flag("--unwrap", o.Unwrap, "continuous phase instead of -180 ... 180 degrees");
}

std::optional<double> NumberFrom(const std::string& Text) {
  std::istringstream in(Text);
  double value = 0;
  if (!(in >> value) || !in.eof() || !std::isfinite(value)) return std::nullopt;
  return value;
}

TSmoothing SmoothingFrom(const std::string& Text) {
  const std::optional<TSmoothing> smoothing = SmoothingFromText(Text);
  if (!smoothing)
    throw EUsageError("--smooth " + Text +
                      " is no smoothing: give none, 1/1, 1/2, 1/3, 1/6, 1/12, 1/24, 1/48, var or "
                      "erb.");
  return *smoothing;
}

std::optional<TGate> GateFrom(const TResponseShapeOptions& Options) {
  if (Options.Gate.empty()) {
    if (!Options.Fade.empty())
      throw EUsageError("--fade shapes a gate: give --gate START_MS,LENGTH_MS as well.");
    return std::nullopt;
  }
  const std::vector<double> gate = Numbers(Options.Gate, 2, 2, "--gate", "START_MS,LENGTH_MS");
  const bool fromArrival = Options.GateFrom != "start";
  const double tenth = gate[1] / 10;
  // From the arrival the default fade-in ends where the direct sound begins.
  TGate result{gate[0], gate[1], fromArrival ? std::clamp(-gate[0], 0.0, tenth) : tenth, tenth,
               fromArrival ? TGateOrigin::goArrival : TGateOrigin::goFirstSample};
  if (!Options.Fade.empty()) {
    const std::vector<double> fades = Numbers(Options.Fade, 1, 2, "--fade", "IN_MS[,OUT_MS]");
    result.FadeInMs = fades[0];
    result.FadeOutMs = fades.back();
    if (fromArrival && result.StartMs <= 0 && result.StartMs + result.FadeInMs > 1e-9)
      throw EUsageError("--fade " + Options.Fade +
                        " fades in past the arrival, over the direct "
                        "sound: open the gate that much before it (e.g. --gate " +
                        FloatToStrGeneral(-result.FadeInMs, 6) + "," +
                        FloatToStrGeneral(result.LengthMs, 6) + "), or give --gate-from start.");
  }
  return result;
}

TDelayRemoval DelayFrom(const std::string& Text) {
  if (Text == "none") return {};
  if (Text == "auto") return {TDelayMode::dmAuto, 0};
  if (const std::optional<double> samples = NumberFrom(Text))
    return {TDelayMode::dmSamples, *samples};
  throw EUsageError("--delay " + Text +
                    " is none of none, auto or a number of samples: write, "
                    "e.g., --delay auto or --delay 120.5.");
}

TPhaseMode PhaseFrom(const std::string& Text) {
  for (const TPhaseMode mode :
       {TPhaseMode::pmNone, TPhaseMode::pmRaw, TPhaseMode::pmMinimum, TPhaseMode::pmExcess})
    if (Text == PhaseModeName(mode)) return mode;
  throw EUsageError("--phase " + Text + " is none of none, raw, minimum or excess.");
}

TResponseSettings ShapeSettings(const TResponseShapeOptions& Options) {
  TResponseSettings settings;
  settings.View.Smoothing = SmoothingFrom(Options.Smooth);
  settings.Gate = GateFrom(Options);
  settings.Delay = DelayFrom(Options.Delay);
  settings.View.From = Options.From;
  settings.View.To = Options.To;
  settings.View.UnwrapPhase = Options.Unwrap;
  return settings;
}

TFrequencyResponse ResponseOf(std::span<const float> Samples, double Rate,
                              const TResponseSettings& Settings, const std::string& FileName) {
  try {
    return ComputeFrequencyResponse(Samples, Rate, Settings);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile, "\"" + FileName + "\": " + error.what());
  }
}
