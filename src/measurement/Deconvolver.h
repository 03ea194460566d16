#pragma once
// The finish step's deconvolution of recordings by one excitation and,
// optionally, by the measurement gear's response: each recording's
// spectrum divided by theirs and transformed back.
//
// The excitation's spectrum is computed on a worker thread with a transform
// object of its own, so that meanwhile the caller reads the gear file and
// transforms the first recording; the first response waits for it. While
// both transforms run, two more blocks of N floats are in use (the worker's
// padded excitation and its work area); both are released when it ends.
//
// Threads: use from one thread (the window thread's finish step), never the
// audio thread (it allocates and starts threads); the worker is joined by
// the first response or by the destructor, whatever happens.
#include <memory>
#include <span>
#include <vector>

#include "fft/FFTRealSingle.h"
#include "measurement/BackgroundTask.h"

class TDeconvolver {
public:
  // Starts the excitation's spectrum. FFT is sized to the deconvolution
  // length N (at least twice the excitation) and outlives this object; the
  // samples Excitation refers to stay unchanged until the first response.
  TDeconvolver(TFFTRealSingle& FFT, std::span<const float> Excitation);

  // The gear's spectrum from GearBlock (N entries, zero past the gear).
  void SetGear(std::span<const float> GearBlock);

  // Block (N entries) := the circular deconvolution of Recording (at most N
  // samples, zero past them) by the excitation, and by the gear when Gear
  // and one was set, scaled by 1/N. Rethrows what the excitation's
  // transform threw.
  void Respond(std::span<const float> Recording, bool Gear, std::span<float> Block);

private:
  TFFTRealSingle& FFFT;
  std::unique_ptr<float[]> FExcitationSpectrum, FSpectrum;
  std::vector<float> FGearSpectrum;
  // Last: joined before the spectrum it writes is released.
  TBackgroundTask FExcitationTask;
};

// Block := Samples, then zeros to the end of Block (no larger than it).
void PadBlock(std::span<float> Block, std::span<const float> Samples);
