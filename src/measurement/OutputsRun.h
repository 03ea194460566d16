#pragma once
// Several outputs in one run (the loudspeakers of a survey, the ways of a
// speaker): the excitation plays on each listed output in turn with the same
// inputs, either a take per output (the noise floor measured once, before
// the first; the repetitions per output) or, with overlapped sweeps
// (OverlapPlan.h), one take in which each output's sweep starts before the
// previous one has ended. The recordings are kept until the last take has
// ended; then each output's response is deconvolved and all of them are
// scaled by one factor, the one that brings the loudest to -0.1 dBFS, so
// that the levels between the loudspeakers are kept, and each is saved as a
// file of its own.
//
// A reference output plays the excitation as well in every take, wired back
// to the timing reference's input: every response is then timed against the
// same loop-back.
//
// It sits above the engine: it sets the engine's playback and carried noise
// for each take and leaves the driving of a take (start, poll until idle)
// to the front end. Window thread; the engine is idle at every call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/MeasurementRecord.h"
#include "measurement/OverlapPlan.h"

struct TOutputsRequest {
  // The outputs measured, in the order they play.
  std::vector<int32_t> Outputs;
  // The output that plays the excitation in every take as well; -1 for none.
  int32_t ReferenceOutput = -1;
  // Set: overlapped sweeps, one take.
  std::optional<TOverlapPlan> Overlap;
  // The driver's output names, by index, for the records.
  std::vector<std::string> OutputNames;
};

// One output's saved result: what a writer of the whole set (an emitter
// per output) needs.
struct TOutputResult {
  int32_t Output = 0;
  TMeasurementRecord Record;
  // The response as saved, one array per result channel.
  std::vector<TSingleArray> Response;
};

class TOutputsRun {
public:
  // Engine records into Recording; both outlive the run, whose end gives
  // the engine its own settings back.
  TOutputsRun(TMeasurementEngine& Engine, const TTimeDomain& Recording, TOutputsRequest Request);
  ~TOutputsRun();
  TOutputsRun(const TOutputsRun&) = delete;
  TOutputsRun& operator=(const TOutputsRun&) = delete;

  const TOutputsRequest& Request() const { return FRequest; }
  // One per output, or one for overlapped sweeps.
  int32_t Takes() const;
  // The outputs whose sweeps take Take plays (the reference output aside).
  std::vector<int32_t> OutputsOf(int32_t Take) const;
  // Sets the engine's settings for take Take, the takes in order.
  void PrepareTake(int32_t Take);
  // Keeps what the engine recorded in take Take, once it has ended.
  void KeepTake(int32_t Take);

  // Deconvolves every output's response with Options (its result file
  // FileNames[k] for output k), scales all by one factor when Options
  // normalise, and saves them; IRTime ends with the last output's response,
  // View shows the status texts. An output that fails does not keep the
  // others from being saved: the first failure is thrown afterwards
  // (std::runtime_error).
  std::vector<TOutputResult> Finish(const TFinishOptions& Options,
                                    const std::vector<std::string>& FileNames, TTimeDomain& IRTime,
                                    IMeasurementView& View);
  // The shared normalisation factor of the last Finish, when it normalised.
  std::optional<float> NormalizationFactor() const { return FFactor; }

private:
  struct TKeptTake {
    std::unique_ptr<TTimeDomain> Recording;
    TTake Take;
  };
  // Output k's options and input for the finish step.
  TFinishOptions OptionsFor(std::size_t K, const TFinishOptions& Base) const;
  TFinishInput InputFor(std::size_t K, TTake& Take, const TKeptTake& Kept) const;

  TMeasurementEngine& FEngine;
  const TTimeDomain& FRecording;
  TOutputsRequest FRequest;
  std::vector<TKeptTake> FKept;
  std::optional<float> FFactor;
  // The engine's own settings, given back at the end.
  int32_t FNoiseFloorSeconds, FMaximumLengthSeconds;
};
