#pragma once
// The finish step's deconvolution of recordings by one excitation and,
// optionally, by the measurement gear's response: each recording's
// spectrum divided by theirs and transformed back.
//
// The transforms run one after the other on the caller's thread. Two at
// once would need a second transform object and blocks of its own: 6 N
// floats instead of the 4 N one at a time needs (the excitation's spectrum,
// the recording's, its block and the work area), and on a busy machine the
// hand-off to a second thread cost more than it saved (at 2^18 points 2.5
// ms against 0.9 ms). The division is shared (SpectralDivision.h). The
// transform and blocks live in a workspace the caller keeps between
// deconvolutions: a repeated measurement of one length reuses their pages
// instead of faulting fresh ones in, which at 2^18 points took about a
// third of the whole step.
//
// Threads: use from one thread (the window thread's finish step), never the
// audio thread (it allocates and starts threads).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fft/FFTRealSingle.h"

// The transforms and blocks of one deconvolution length N.
struct TDeconvolutionWorkspace {
  // Sizes everything but Block for N (a power of two), keeping what is of
  // that size already and releasing the rest first.
  void Prepare(int32_t N);

  int32_t N = 0;
  std::unique_ptr<TFFTRealSingle> FFT;
  std::unique_ptr<float[]> ExcitationSpectrum, Spectrum;
  // The caller's response block, sized by it: a result may take its
  // storage instead of a copy.
  std::vector<float> Block;
};

class TDeconvolver {
public:
  // Computes the excitation's spectrum. Workspace is prepared for the
  // deconvolution length N (at least twice the excitation) and outlives
  // this object, which uses all of it but Block.
  TDeconvolver(TDeconvolutionWorkspace& Workspace, std::span<const float> Excitation);

  // The gear's spectrum from GearBlock (N entries, zero past the gear).
  void SetGear(std::span<const float> GearBlock);

  // Block (N entries) := the circular deconvolution of Recording (at most N
  // samples, zero past them) by the excitation, and by the gear when Gear
  // and one was set, scaled by 1/N. Block is zero from ZeroFrom on already.
  void Respond(std::span<const float> Recording, bool Gear, std::span<float> Block,
               std::size_t ZeroFrom = SIZE_MAX);

private:
  TDeconvolutionWorkspace& FWorkspace;
  TFFTRealSingle& FFFT;
  std::vector<float> FGearSpectrum;
};

// Block := Samples, then zeros to the end of Block (no larger than it),
// which is zero from ZeroFrom on already.
void PadBlock(std::span<float> Block, std::span<const float> Samples,
              std::size_t ZeroFrom = SIZE_MAX);
