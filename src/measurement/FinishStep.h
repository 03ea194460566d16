#pragma once
// The measurement's result: the deconvolution (recording spectrum divided by
// the excitation's, optionally by the measurement gear's, normalised to
// -0.1 dBFS into IRTime) and the save step (the result WAV file).
//
// Several recorded channels are deconvolved one after the other with the
// excitation's spectrum (and the gear's) computed once, and normalised by
// one factor, so that their levels keep their relation. A timing
// reference's response (not divided by the gear: it is a cable) gives the
// take's real delay, its peak's position; every result channel is moved
// earlier by it, so the responses start at their true acoustic delay, and
// the reference leaves the result unless it is kept. A reference without a
// clear peak fails the measurement. The response is R - E samples long, or
// longer when it has not died away by then (ResponseEnd.h). The quality
// gate (QualityGate.h) then
// checks every channel; the file carries the record of how it was made
// (MeasurementRecord.h) in a LIST/INFO chunk.
//
// With Harmonics K >= 2 after a log or sync sweep, the first result
// channel's full circular deconvolution (moved by the reference's delay,
// like the channel) is separated into H2 ... HK (analysis/
// HarmonicSeparation.h) before its block is reused, scaled by the result's
// one normalisation factor and saved beside the result as OUT-h2 ... OUT-hK
// (HarmonicFiles.h). The other channels keep no harmonics: the files are
// mono and pair with the result's first channel, which is what `distortion`
// and a dropped file read. The result itself does not change with K. A
// separation the sweep cannot support does not cost the result: it is
// saved, and the refusal is thrown after "Done!".
//
// Threads: run by TMeasurementEngine::Poll on the window thread, once after
// the last repetition, while the audio thread no longer touches the
// containers. Not for concurrent use. The deconvolution's division borrows a
// worker thread (SpectralDivision.h) and has ended with it when Deconvolve
// returns.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "analysis/HarmonicSeparation.h"
#include "fft/FFTRealSingle.h"
#include "measurement/Deconvolver.h"
#include "measurement/Excitation.h"
#include "measurement/GearResponse.h"
#include "measurement/MeasurementRecord.h"
#include "measurement/MeasurementView.h"
#include "measurement/QualityGate.h"
#include "measurement/ResultTarget.h"
#include "measurement/SaveError.h"
#include "signal/Domain.h"
#include "signal/Frames.h"

// What the front end sets for the finish step, once before the take (a
// measurement run hands it over from its request, MeasurementRun.h).
struct TFinishOptions {
  // The gear response divided out: Gear when it is set (read before the
  // take), else this file, read at the deconvolution; either way a gear
  // that cannot be read or used is an error (GearResponse.h).
  std::string GearFileName;
  // "Normalize to -0.1 dbFS".
  bool Normalize = true;
  // Where the result goes; none writes nothing (the status texts still run).
  std::optional<TResultTarget> Result;
  // The excitation's and the device's names, for the result's record.
  TMeasurementSetup Setup = {};
  // The harmonic responses H2 ... H<Harmonics> to keep besides the linear
  // one (log and sync sweeps); 0 keeps none. The window's "Harmonics".
  int32_t Harmonics = 0;
  // The type that made the excitation: harmonics need a log or sync sweep.
  std::optional<TExcitationType> ExcitationType = std::nullopt;
  // The gear as read when the take started.
  std::shared_ptr<const TGearResponse> Gear = nullptr;
  // The measurement microphone's calibration file, divided out of every
  // result channel but a timing reference (MicrophoneCalibrationFile.h);
  // one that cannot be read fails the deconvolution. Empty for none.
  std::string MicCalFileName = std::string();
  // The levels of a calibrated chain, for the record (MeasurementRecord.h).
  std::optional<double> InputFullScaleDbSpl = std::nullopt;
  std::optional<double> OutputFullScaleVolts = std::nullopt;
  // The sweep's range, which its harmonics' positions follow.
  TSweepRange Sweep = TSweepRange();
  // Set (with Normalize): every channel is multiplied by this instead of
  // the factor that brings its peak to -0.1 dBFS, so that the results of
  // several outputs measured in one run keep their levels' relation.
  std::optional<float> NormalizationFactor = std::nullopt;
  // The part of the deconvolution that is this result: the lags from
  // WindowStart on, at most WindowLength of them (when set). Overlapped
  // sweeps leave one output's response in each such window; a timing
  // reference's peak is looked for within it.
  TFrame WindowStart = 0;
  std::optional<TFrame> WindowLength = std::nullopt;
};

// A timing reference's response must peak this far above its noise.
inline constexpr double kMinimumReferencePnrDb = 20.0;

class TFinishStep : public IFinishStep {
public:
  // The response goes to channel 0 of IRTime; View shows the status texts
  // and progress; Options are what the steps follow.
  TFinishStep(TTimeDomain& IRTime, IMeasurementView& View, TFinishOptions Options = {});

  // What the next steps follow; set between takes, never during a step.
  TFinishOptions& Options() { return FOptions; }
  const TFinishOptions& Options() const { return FOptions; }

  // Throws EMeasurementError (meWrongIrSize), "Wrong IR Size: " followed by
  // the length, when the recording is not longer than the excitation, and
  // when a timing reference shows no clear peak; IRTime then keeps its
  // previous content. IRTime gets a channel per
  // result channel.
  void Deconvolve(const TFinishInput& Input) override;

  // Writes the impulse response, or, when the deconvolution did not run, the
  // averaged recording (its result channels), in the format its name's
  // extension asks for, atomically: the earlier file of that name stays
  // until the new one is complete; a WAV file carries the record of how it
  // was made. A result that is all zero in every channel or holds a
  // non-finite or absurd value is not saved (std::runtime_error saying so);
  // a failed write throws ESaveError. Then the harmonic files follow (or
  // stale ones of that name go, HarmonicFiles.h), then the quality gate's
  // warnings follow "Done!". Last, a separation that was refused, or
  // harmonic files that could not be written, throw std::runtime_error
  // saying so, the result saved. The result stays in memory, so a second
  // call can save it again.
  void SaveResult(const TFinishInput& Input) override;

  // The transform of the last deconvolution, null before the first.
  const TFFTRealSingle* DeconvolutionFFT() const { return FWorkspace.FFT.get(); }
  // Where the last deconvolution's timing reference peaked: the samples
  // every result channel was moved by (0 without a reference).
  TFrame ReferenceDelay() const { return FReferenceDelay; }
  // The last saved result's record (its warnings included).
  const TMeasurementRecord& Record() const { return FRecord; }
  // The last deconvolution's harmonic responses, scaled as the result is;
  // null when none were asked for or they were refused.
  const THarmonicResponses* Harmonics() const { return FHarmonics ? &*FHarmonics : nullptr; }
  // The quality gate's warnings of the last measurement.
  const std::vector<TQualityWarning>& Warnings() const { return FWarnings; }

private:
  // Harmonics := H2 ... Options.Harmonics of Circular, the first result
  // channel's whole deconvolution, which is moved earlier by Shift (in
  // place) so that its linear response starts at 0 as the result's does,
  // keeping Kept samples of it; or the refusal, noted for the save.
  void KeepHarmonics(std::vector<float>& Circular, TFrame Shift, TFrame Kept,
                     const TFinishOptions& Options, const TFinishInput& Input);
  // Divides the calibration in FileName out of IRTime's channels of
  // Results but Reference's, and notes it for the record.
  void DivideOutMicrophone(const std::string& FileName, const std::vector<int32_t>& Results,
                           int32_t Reference, double Rate);
  // The gate's look at every recorded channel (a take is needed).
  void Review(const TFinishInput& Input, bool WithResponses);
  TMeasurementRecord MakeRecord(const TFinishInput& Input, const TFinishOptions& Options,
                                const TResultTarget& Target, TFrame Frames) const;

  TTimeDomain& FIRTime;
  IMeasurementView& FView;
  TFinishOptions FOptions;
  // Kept between deconvolutions of one length (Deconvolver.h).
  TDeconvolutionWorkspace FWorkspace;
  // What the last deconvolution did, for the record.
  std::string FGearUsed;
  std::string FMicCalUsed, FMicCalSummary;
  std::optional<double> FNormalization;
  TFrame FReferenceDelay = 0;
  // Per result channel, the response's noise (ResponseEnd.h), for the gate.
  std::vector<double> FResponseNoise;
  std::vector<TQualityWarning> FWarnings;
  TMeasurementRecord FRecord;
  std::optional<THarmonicResponses> FHarmonics;
  TAdvisedText FHarmonicsRefusal; // Before empty: none
};
