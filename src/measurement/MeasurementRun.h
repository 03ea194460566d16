#pragma once
// One measurement run: what a take needs, handed over once at its start as
// a request (as an audio processor's prepare takes its specification), and
// the engine and finish step that carry the take to its end. A front end
// builds the request, starts, polls and displays; nothing is read back from
// it during the take.
//
// The request holds the result once: Finish.Result, whose FileName is the
// name as typed ("?" becomes the first free number, claimed for this take
// when it starts, so that programs measuring into one folder at once each
// get their own). The result's rate is the take's (TTake::SampleRate): the
// device's when it started.
//
// Threads: the window thread (the command line's main thread), except the
// engine's buffer calls (MeasurementEngine.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Frames.h"

class TResultNameReservation;

// The take's settings (TMeasurementSettings tells what each means).
struct TTakeSettings {
  int32_t NoiseFloorSeconds = 2;
  int32_t MaximumLengthSeconds = 20;
  int32_t Repetitions = 1;
  TFrame AdditionalLatency = 0;
  bool UseDeconvolution = true;
  // The device's input gain and output attenuation, linear (DeviceLevels.h).
  float InputGainFactor = 1.0f;
  float OutputAttenuationFactor = 1.0f;
  std::vector<int32_t> Inputs;
  int32_t ReferenceInput = -1;
  bool KeepReference = false;
};

struct TMeasurementRequest {
  TTakeSettings Take;
  // The sound file the excitation was read from; empty for a generated one.
  std::string ExcitationFile;
  // The gear, the normalisation, the result (none, or an empty name: nothing
  // is saved), the names for the record, the harmonics.
  TFinishOptions Finish;
};

class TMeasurementRun {
public:
  // As the engine's (MeasurementEngine.h); the response goes to IRTime, and
  // View shows the engine's and the finish step's reports.
  TMeasurementRun(IMeasurementHost& Host, TTimeDomain& SweepTime, TTimeDomain& TimeDomain,
                  TTimeDomain& NoiseFloorTime, TTimeDomain& IRTime, IMeasurementView& View);
  ~TMeasurementRun();
  TMeasurementRun(const TMeasurementRun&) = delete;
  TMeasurementRun& operator=(const TMeasurementRun&) = delete;

  // Starts the take Request describes: makes sure the excitation file and
  // the gear run at the device's rate (DeviceRate.h), claims the result's
  // number, makes sure the result (and its harmonic files) can be written
  // there, and hands the settings to the engine and the options to the
  // finish step. Throws EMeasurementError, with nothing started and nothing
  // claimed, when one of those fails or the engine refuses the take.
  void Start(TMeasurementRequest Request);
  // Hands Request's take settings to the engine, saving nothing and
  // starting nothing: for a front end that drives several takes of one run
  // through the engine itself (OutputsRun.h), and saves their results.
  void Configure(const TMeasurementRequest& Request);
  // At least every PollInterval while Busy (TMeasurementEngine::Poll); gives
  // the claimed number back once the take is over.
  void Poll();
  bool Busy() const { return FEngine.Busy(); }
  bool Stop() { return FEngine.Stop(); }
  std::chrono::milliseconds PollInterval() const { return FEngine.PollInterval(); }

  // The last take's request, its result's name resolved.
  const TMeasurementRequest& Request() const { return FRequest; }
  // The name the last take saves under; empty when it saves nothing.
  const std::string& ResultFileName() const;
  // Gives the number claimed for the last take back; for a view that learns
  // the take is over (IMeasurementView), before Poll would.
  void ReleaseResultName();

  TMeasurementEngine& Engine() { return FEngine; }
  const TMeasurementEngine& Engine() const { return FEngine; }
  // The standard finish step, which the takes run unless SetFinishStep
  // replaced it (a step that wraps it, say); null restores it.
  TFinishStep& FinishStep() { return FFinishStep; }
  void SetFinishStep(IFinishStep* Step);

private:
  IMeasurementHost& FHost;
  TMeasurementEngine FEngine;
  TFinishStep FFinishStep;
  TMeasurementRequest FRequest;
  std::unique_ptr<TResultNameReservation> FClaim;
};
