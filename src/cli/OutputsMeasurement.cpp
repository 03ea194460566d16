#include "cli/OutputsMeasurement.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "audiofile/AtomicFile.h"
#include "cli/CliErrors.h"
#include "cli/MeasurementJson.h"
#include "cli/MeasurementLoop.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/HostSetup.h"
#include "measurement/OutputsRun.h"
#include "measurement/ResultFileName.h"
#include "signal/JsonText.h"

void AddOutputsOptions(CLI::App& Command, TOutputsOptions& Options) {
  Command
      .add_option("--outputs", Options.Outputs,
                  "several outputs measured in one run, in turn (\"0,1,2\"; instead of "
                  "--output): a result per output, OUTPUT-o<N>, all scaled by one factor")
      ->delimiter(',')
      ->check(CLI::Range(0, 1023))
      ->group("Device");
  Command
      .add_option("--reference-output", Options.ReferenceOutput,
                  "an output that plays the excitation with every output of --outputs, wired "
                  "back to the --reference input: every response is timed by the same loop-back")
      ->check(CLI::Range(0, 1023))
      ->group("Device");
  Command
      .add_flag("--overlap", Options.Overlap,
                "with --outputs: start each output's log or sync sweep before the previous one "
                "has ended (each response keeps --max-length less the sweep)")
      ->group("Device");
}

void CheckOutputsOptions(const TOutputsOptions& Options, bool OutputGiven,
                         std::optional<int32_t> Reference, std::size_t RoomFiles) {
  const std::vector<int32_t>& outputs = Options.Outputs;
  if (outputs.empty()) {
    if (Options.ReferenceOutput)
      throw EUsageError("--reference-output plays beside the outputs of --outputs: give them "
                        "with --outputs N,N,...");
    if (Options.Overlap)
      throw EUsageError("--overlap overlaps the sweeps of several outputs: give them with "
                        "--outputs N,N,...");
    if (RoomFiles > 1)
      throw EUsageError("--sim-room is given " + std::to_string(RoomFiles) +
                        " times: give it once, or once per output of --outputs.");
    return;
  }
  if (OutputGiven)
    throw EUsageError("--output and --outputs both choose the output: give one of them.");
  for (std::size_t k = 0; k < outputs.size(); ++k)
    if (std::find(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(k), outputs[k]) !=
        outputs.begin() + static_cast<std::ptrdiff_t>(k))
      throw EUsageError("--outputs names output " + std::to_string(outputs[k]) +
                        " twice: give each output once.");
  if (Options.ReferenceOutput) {
    if (std::find(outputs.begin(), outputs.end(), *Options.ReferenceOutput) != outputs.end())
      throw EUsageError("The reference output " + std::to_string(*Options.ReferenceOutput) +
                        " is also one of --outputs: a loop-back output is not measured.");
    if (!Reference)
      throw EUsageError("--reference-output is wired back to a timing reference's input: give "
                        "that input with --reference N.");
  }
  if (RoomFiles > 1 && RoomFiles != outputs.size())
    throw EUsageError("--sim-room is given " + std::to_string(RoomFiles) + " times for " +
                      std::to_string(outputs.size()) +
                      " outputs: give it once, or once per output of --outputs, in their order.");
}

namespace {
using TClock = std::chrono::steady_clock;

TOverlapPlan PlanFor(const TOutputsOptions& Options, const TOverlapRequest& Request) {
  if (!IsLogarithmicSweep(Request.Type))
    throw EUsageError("--overlap needs a log or sync sweep (--type log or --type sync): only "
                      "their deconvolution puts each output's response at its own start.");
  if (Request.MaxLengthSeconds <= 0)
    throw EUsageError("--overlap keeps each output's response for the maximum length less the "
                      "sweep: give --max-length S (not 0).");
  const std::optional<TSweepParameters> sweep =
      ExcitationSweep(Request.Type, Request.ExcitationLength, Request.SampleRate, Request.Sweep);
  if (!sweep) throw EUsageError("--overlap needs a log or sync sweep.");
  const TFrame decay =
      std::llround(Request.MaxLengthSeconds * Request.SampleRate) - Request.ExcitationLength;
  if (decay < 1)
    throw EUsageError("--max-length " + std::to_string(Request.MaxLengthSeconds) +
                      " leaves no time after the sweep for each output's decay with --overlap: "
                      "raise it.");
  try {
    return PlanOverlap(*sweep, static_cast<int32_t>(Options.Outputs.size()), decay,
                       Request.Harmonics >= 2 ? Request.Harmonics : 2);
  } catch (const std::invalid_argument& refusal) {
    throw EUsageError(std::string("--overlap: ") + refusal.what());
  }
}

std::string Named(const TASIOHost& Host, int32_t Output) {
  const auto& details = Host.OutputChannelDetails();
  return std::to_string(Output) + " (" + ChannelName(details[static_cast<std::size_t>(Output)]) +
         ")";
}

std::string NumberList(const std::vector<TFrame>& Values) {
  std::string text;
  for (TFrame value : Values)
    text += (text.empty() ? "" : ", ") + std::to_string(value);
  return "[" + text + "]";
}

std::string RunJson(const std::vector<TOutputResult>& Results, const TOutputsRun& Run,
                    TFrame Samples, double Rate, double WallSeconds) {
  std::string files;
  for (const TOutputResult& result : Results)
    files += (files.empty() ? "" : ", ") + MeasurementJson(result.Record);
  const TOutputsRequest& request = Run.Request();
  const std::vector<TFrame> outputs(request.Outputs.begin(), request.Outputs.end());
  const auto& plan = request.Overlap;
  return "{\"files\": [" + files + "], \"normalization_factor\": " +
         (Run.NormalizationFactor() ? JsonNumber(*Run.NormalizationFactor(), "%.9g") : "null") +
         ", \"run\": {\"outputs\": " + NumberList(outputs) + ", \"reference_output\": " +
         (request.ReferenceOutput >= 0 ? std::to_string(request.ReferenceOutput) : "null") +
         ", \"overlap\": " + (plan ? "true" : "false") +
         ", \"offsets_samples\": " + (plan ? NumberList(plan->Starts) : "null") +
         ", \"decay_samples\": " + (plan ? std::to_string(plan->Decay) : "null") +
         ", \"samples\": " + std::to_string(Samples) +
         ", \"seconds\": " + JsonNumber(static_cast<double>(Samples) / Rate, "%.6g") +
         ", \"wall_seconds\": " + JsonNumber(WallSeconds, "%.4g") + "}}";
}
} // namespace

TOutputsOutcome MeasureOutputs(const TOutputsMeasurement& Run) {
  const TOutputsOptions& options = Run.Options;
  TASIOHost& host = Run.Host;
  for (int32_t output : options.Outputs)
    if (output >= host.OutputChannels())
      throw ECommandError(TCommandErrorCode::ceNoSuchChannel,
                          "\"" + host.DriverName() + "\" has " +
                              std::to_string(host.OutputChannels()) +
                              " output channels, not output " + std::to_string(output) +
                              ": choose them with --outputs and --reference-output.");
  if (options.ReferenceOutput && *options.ReferenceOutput >= host.OutputChannels())
    throw ECommandError(
        TCommandErrorCode::ceNoSuchChannel,
        "\"" + host.DriverName() + "\" has " + std::to_string(host.OutputChannels()) +
            " output channels, not output " + std::to_string(*options.ReferenceOutput) +
            ": choose the reference output among them.");

  TOutputsRequest request;
  request.Outputs = options.Outputs;
  request.ReferenceOutput = options.ReferenceOutput.value_or(-1);
  for (const ASIOChannelInfo& channel : host.OutputChannelDetails())
    request.OutputNames.push_back(ChannelName(channel));
  if (options.Overlap) request.Overlap = PlanFor(options, Run.Overlap);

  const TOutputNamesReservation names(Run.ResultName, options.Outputs);
  for (const std::string& name : names.FileNames()) {
    RequireSavable(name);
    if (Run.FinishOptions.Harmonics >= 2)
      RequireSavable(HarmonicFileName(name, Run.FinishOptions.Harmonics));
  }

  std::string listed;
  for (int32_t output : options.Outputs)
    listed += (listed.empty() ? "" : ", ") + Named(host, output);
  Run.View.Note("Outputs: " + listed +
                (options.ReferenceOutput
                     ? "; reference output " + Named(host, *options.ReferenceOutput)
                     : std::string()));
  if (const auto& plan = request.Overlap)
    Run.View.Note("Overlap: sweeps " + std::to_string(plan->Gap) +
                  " samples apart, each response " + std::to_string(plan->Decay) +
                  " samples, harmonics up to H" + std::to_string(plan->HighestOrder) +
                  " kept apart");

  // The takes only record; the run deconvolves and saves once all are in.
  TMeasurementEngine& engine = Run.Measurement.Engine();
  engine.SetFinishStep(nullptr);
  TOutputsRun run(engine, Run.Recording, request);
  const TClock::time_point start = TClock::now();
  const int64_t buffersBefore = Run.MeasuredBuffers.load();
  for (int32_t take = 0; take < run.Takes(); ++take) {
    if (!request.Overlap)
      Run.View.Note("Output: " + Named(host, request.Outputs[static_cast<std::size_t>(take)]));
    // Each take's texts show in full, though they repeat the last take's.
    Run.View.SetStatus("");
    run.PrepareTake(take);
    engine.StartMeasurement();
    RunMeasurementLoop(Run.Measurement, host, [&Run](double Elapsed, double Expected) {
      Run.View.SetTimes(Elapsed, Expected);
    });
    host.SetActive(false);
    if (Run.View.Error()) throw ECommandError(TCommandErrorCode::ceFailed, *Run.View.Error());
    run.KeepTake(take);
  }
  const double wall = std::chrono::duration<double>(TClock::now() - start).count();
  const TFrame samples = (Run.MeasuredBuffers.load() - buffersBefore) * host.BufferSize();

  std::vector<TOutputResult> results;
  try {
    results = run.Finish(Run.FinishOptions, names.FileNames(), Run.IRTime, Run.View);
  } catch (const std::exception& error) {
    throw ECommandError(TCommandErrorCode::ceFailed, error.what());
  }
  TOutputsOutcome outcome;
  for (const TOutputResult& result : results) {
    outcome.Warnings += result.Record.Warnings.size();
    for (int k = 2; k <= Run.FinishOptions.Harmonics; ++k)
      Run.View.Note("Harmonic: " + HarmonicFileName(result.Record.File, k));
  }
  if (Run.Json) {
    std::cout << RunJson(results, run, samples, host.SampleRate(), wall) << std::endl;
  } else {
    for (const TOutputResult& result : results)
      std::cout << result.Record.File << std::endl;
  }
  outcome.Results = std::move(results);
  return outcome;
}
