#pragma once
// "measure --outputs": several outputs in one run (measurement/
// OutputsRun.h), a result file per output ("OUT-o<output>.wav"), optionally
// timed by a reference output and with overlapped sweeps; the options, what
// can be checked before the device opens, and the run itself.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asio/AsioHost.h"
#include "cli/CommandLineView.h"
#include "measurement/Excitation.h"
#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/MeasurementRun.h"
#include "measurement/OutputsRun.h"

namespace CLI {
class App;
}

struct TOutputsOptions {
  // Empty: one output, --output's.
  std::vector<int32_t> Outputs;
  std::optional<int32_t> ReferenceOutput;
  bool Overlap = false;
};

void AddOutputsOptions(CLI::App& Command, TOutputsOptions& Options);

// What the options tell before the device opens: usage errors (EUsageError).
// OutputGiven: whether --output was given; Reference: --reference's input.
void CheckOutputsOptions(const TOutputsOptions& Options, bool OutputGiven,
                         std::optional<int32_t> Reference, std::size_t RoomFiles);

// The sweep's overlap plan for the options (none without --overlap). Type
// and Length make the excitation; MaxLengthSeconds bounds each response.
struct TOverlapRequest {
  TExcitationType Type;
  TFrame ExcitationLength;
  double SampleRate;
  TSweepRange Sweep;
  int32_t MaxLengthSeconds;
  int32_t Harmonics;
};

// Everything the single-output path set up, handed over to the run.
struct TOutputsMeasurement {
  const TOutputsOptions& Options;
  const TOverlapRequest& Overlap;
  // OUTPUT as typed.
  const std::string& ResultName;
  bool Json;
  TASIOHost& Host;
  // Configured for the takes (TMeasurementRun::Configure); its engine
  // records them.
  TMeasurementRun& Measurement;
  const TTimeDomain& Recording;
  TTimeDomain& IRTime;
  TFinishOptions& FinishOptions;
  TCommandLineView& View;
  // Buffer calls in which the engine measured (the host's handler counts).
  const std::atomic<int64_t>& MeasuredBuffers;
};

// What a run of outputs saved: each output's record and response, and the
// quality gate's warnings counted over all.
struct TOutputsOutcome {
  std::vector<TOutputResult> Results;
  std::size_t Warnings = 0;
};

// Runs the takes, saves a result per output and prints their names (or,
// with --json, one object that lists every record, the shared factor, the
// run's length and the offsets). Throws ECommandError when a take or a
// result fails.
TOutputsOutcome MeasureOutputs(const TOutputsMeasurement& Run);
