#pragma once
// The options that shape a frequency response, as "response" and "plot"
// take them: the smoothing, the gate and its fades, the delay taken out,
// the frequency range, the phase. Each parser throws EUsageError, saying
// what it expected. Main thread.
#include <optional>
#include <span>
#include <string>

#include "analysis/FrequencyResponse.h"

namespace CLI {
class App;
class Validator;
} // namespace CLI

struct TResponseShapeOptions {
  std::string Smooth = "none";
  std::string Gate;
  std::string Fade;
  std::string GateFrom = "arrival";
  std::string Delay = "none";
  std::optional<double> From, To;
  std::string Phase; // empty: the command's default
  bool Unwrap = false;
};

// --smooth, --gate, --fade, --gate-from, --delay, --from and --to.
void AddResponseShapeOptions(CLI::App& Command, TResponseShapeOptions& Options);
// --phase and --unwrap; Default says what an absent --phase means.
void AddPhaseOptions(CLI::App& Command, TResponseShapeOptions& Options, const std::string& Default);

// A frequency in Hz: 0 or more, or above 0 when Positive.
CLI::Validator FrequencyCheck(bool Positive);

// A number that fills Text, or nothing.
std::optional<double> NumberFrom(const std::string& Text);

TSmoothing SmoothingFrom(const std::string& Text);
std::optional<TGate> GateFrom(const TResponseShapeOptions& Options);
TDelayRemoval DelayFrom(const std::string& Text);
TPhaseMode PhaseFrom(const std::string& Text);
// The settings the shape options give: smoothing, gate, delay, range and
// unwrapping; points and phase are the command's own.
TResponseSettings ShapeSettings(const TResponseShapeOptions& Options);

// The response of FileName's Samples: a setting the analysis refuses is a
// usage error, a response it cannot take (too short, silent) the file's.
TFrequencyResponse ResponseOf(std::span<const float> Samples, double Rate,
                              const TResponseSettings& Settings, const std::string& FileName);
