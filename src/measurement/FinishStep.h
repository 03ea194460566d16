#pragma once
// The measurement's result: the deconvolution (recording spectrum divided by
// the excitation's, optionally by the measurement gear's, normalised to
// -0.1 dBFS into IRTime) and the save step (the result WAV file).
//
// Threads: run by TMeasurementEngine::Poll on the window thread, once after
// the last repetition, while the audio thread no longer touches the
// containers. Not for concurrent use.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fft/FFTRealSingle.h"
#include "measurement/MeasurementView.h"
#include "measurement/ResultTarget.h"
#include "measurement/SaveError.h"
#include "signal/Domain.h"
#include "signal/Frames.h"

// What the front end sets for the finish step; asked for at each step, so
// that it is what the controls show then.
struct TFinishOptions {
  // The gear response divided out; compensation runs when it names an
  // existing file that can be read (one that cannot is ignored; one that
  // reads as silent or holds NaN, infinite or absurd samples is an error).
  std::string GearFileName;
  // "Normalize to -0.1 dbFS".
  bool Normalize = true;
  // Where the result goes; none writes nothing (the status texts still run).
  std::optional<TResultTarget> Result;
  // The harmonic responses H2 ... H<Harmonics> to keep besides the linear
  // one (log and sync sweeps); 0 keeps none. The window's "Harmonics".
  int32_t Harmonics = 0;
};

class TFinishStep : public IFinishStep {
public:
  // The response goes to channel 0 of IRTime; View shows the status texts
  // and progress; Options gives the settings as they are at each step.
  TFinishStep(TTimeDomain& IRTime, IMeasurementView& View, std::function<TFinishOptions()> Options);

  // Throws "Wrong IR Size: " followed by the length when the recording is not
  // longer than the excitation; IRTime then keeps its previous content.
  void Deconvolve(const TFinishInput& Input) override;

  // Writes the impulse response, or, when the deconvolution did not run, the
  // averaged recording, in the format its name's extension asks for,
  // atomically: the earlier file of that name stays until the new one is
  // complete. A result that is all zero or holds a non-finite or absurd
  // value is not saved (std::runtime_error saying so); a failed write throws
  // ESaveError. The result stays in memory, so a second call can save it
  // again.
  void SaveResult(const TFinishInput& Input) override;

  // The transform of the last deconvolution, null before the first.
  const TFFTRealSingle* DeconvolutionFFT() const { return FDeconvolutionFFT.get(); }

private:
  // Gear block := the first channel of the gear file, at most Frames frames.
  // False when there is no gear file that can be read; throws when what was
  // read is silent or holds a bad sample.
  static bool ReadGear(const std::string& FileName, std::span<float> GearBlock, TFrame Frames);

  TTimeDomain& FIRTime;
  IMeasurementView& FView;
  std::function<TFinishOptions()> FOptions;
  std::unique_ptr<TFFTRealSingle> FDeconvolutionFFT;
};
