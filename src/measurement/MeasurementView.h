#pragma once
// The engine's outward interfaces. Every call arrives on the window thread
// (from TMeasurementEngine::Poll or StartMeasurement), never on the audio
// thread, so an implementation may touch widgets and allocate.
#include <cstdint>
#include <string>
#include <vector>

#include "measurement/MeasurementError.h"
#include "measurement/QualityGate.h"
#include "signal/Domain.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

struct TTake;

class IMeasurementView {
public:
  virtual ~IMeasurementView() = default;
  // Where the take is, in words ("Repetition: 2").
  virtual void SetStatus(const std::string& Text) = 0;
  // How far the take is, 0 ... 100.
  virtual void SetProgress(int32_t Percent) = 0;
  // A take started (Running), or is over, its result handled: another may
  // start.
  virtual void RunStateChanged(bool Running) = 0;
  // The recording changed as a whole: a take starts it anew, or the finish
  // step has made the response of it.
  virtual void RecordingChanged() = 0;
  // A repetition ended with the recording this long (it may have grown).
  virtual void RepetitionEnded(TFrame RecordingLength) = 0;
  // The measurement failed. Message is what the user is shown; Reason, when
  // not empty, what went wrong underneath (a save's system error, say).
  virtual void ReportError(const std::string& Message, const std::string& Reason) = 0;
  // The measurement failed with a kind of failure the engine knows: a front
  // end renders it in its own terms (a setting it names). By default its
  // neutral text, as ReportError.
  virtual void ReportFailure(const EMeasurementError& Error) { ReportError(Error.what(), {}); }
  // The impulse response has a new content: its chart redraws and what is
  // computed from it (a spectrum) follows. Nothing by default.
  virtual void ResponseChanged() {}
  // The result is saved, but the quality gate found problems (a silent
  // input, clipping, noise): one sentence each, with what to do; shown
  // after "Done!". Nothing by default.
  virtual void ReportWarnings(const std::vector<std::string>& /*Warnings*/) {}
  // The same with the gate's warnings as they are, for a front end that
  // words their advice itself; by default their neutral texts, as
  // ReportWarnings.
  virtual void ReportQualityWarnings(const std::vector<TQualityWarning>& Warnings) {
    std::vector<std::string> texts;
    for (const TQualityWarning& warning : Warnings)
      texts.push_back(warning.Text);
    ReportWarnings(texts);
  }
};

// A view that shows nothing and keeps the last error's message: for takes
// and finish steps no one watches (benchmarks, a run's first pass).
class TSilentMeasurementView final : public IMeasurementView {
public:
  void SetStatus(const std::string&) override {}
  void SetProgress(int32_t) override {}
  void RunStateChanged(bool) override {}
  void RecordingChanged() override {}
  void RepetitionEnded(TFrame) override {}
  void ReportError(const std::string& Message, const std::string&) override { Error = Message; }
  std::string Error;
};

// What the engine hands the finish step, once, after the last repetition:
// the recording is complete and the audio thread no longer touches it.
struct TFinishInput {
  // The excitation as played in this measurement.
  const TSingleArray& Excitation;
  // The averaged recording, a channel per recorded input, MaximumTime
  // samples long.
  const TTimeDomain& Recording;
  // The progress to show while the deconvolution runs.
  int32_t Progress;
  // The deconvolution ran: the response is the result, else the recording.
  bool Deconvolved;
  // What else the engine knows of the take (Take.h); null: the recording's
  // channels are the result, without statistics, latencies or reference.
  const TTake* Take = nullptr;
};

// The deconvolution and the save step, run on the window thread (from
// TMeasurementEngine::Poll). Either may throw; the message reaches
// IMeasurementView::ReportError (and an ESaveError's reason with it).
class IFinishStep {
public:
  virtual ~IFinishStep() = default;
  virtual void Deconvolve(const TFinishInput& Input) = 0;
  virtual void SaveResult(const TFinishInput& Input) = 0;
};
