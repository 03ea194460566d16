#pragma once
// The measurement's result: the deconvolution (recording spectrum divided by
// the excitation's, optionally by the measurement gear's, normalised to
// -0.1 dBFS into IRTime) and the save step (the result WAV file).
//
// Threads: run by TMeasurementEngine::Poll on the window thread, once after
// the last repetition, while the audio thread no longer touches the
// containers. Not for concurrent use.
#include <memory>
#include <stdexcept>
#include <string>

#include "fft/FFTRealSingle.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/MeasurementView.h"
#include "signal/Domain.h"

class TWaveFile;

// A save that failed. what() is the text the user is shown; Reason() says
// what went wrong underneath, for logs and the command line.
class ESaveError : public std::runtime_error {
public:
  explicit ESaveError(std::string Reason)
      : std::runtime_error("An error occured!"), FReason(std::move(Reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

class TFinishStep : public IFinishStep {
public:
  TFinishStep(TMeasurementEngine& Engine, TTimeDomain& TimeDomain, TTimeDomain& IRTime,
              IMeasurementView& View);

  // The gear file field; compensation runs when it names an existing file
  // and a gear reader is set.
  std::string FE_Gear;
  // "Normalize to -0.1 dbFS".
  bool CBNormalize = true;
  // The window's file objects, not owned; either may be null.
  TWaveFile* FGearFile = nullptr;
  TWaveFile* FResultFile = nullptr;

  // Throws "Wrong IR Size: " followed by the length when the recording is not
  // longer than the excitation; IRTime then keeps its previous content.
  void Deconvolve() override;

  // Writes the impulse response, or, when the deconvolver is off, the averaged
  // recording. Throws ESaveError; the result stays in memory, so a second
  // call can save it again.
  void SaveResult() override;

  // The transform of the last deconvolution, null before the first.
  const TFFTRealSingle* DeconvolutionFFT() const { return FDeconvolutionFFT.get(); }

private:
  // Gear block := the first channel of the gear file, at most Frames frames.
  // False when there is no usable gear file.
  bool ReadGear(std::span<float> GearBlock, int32_t Frames);

  TMeasurementEngine& FEngine;
  TTimeDomain& FTimeDomain;
  TTimeDomain& FIRTime;
  IMeasurementView& FView;
  std::unique_ptr<TFFTRealSingle> FDeconvolutionFFT;
};
