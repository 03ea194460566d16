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
#include <cstddef>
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

// Where the excitation holds (almost) nothing, the quotient is the
// recording's noise and the transform's rounding multiplied without bound:
// a sweep faded in and out over a restricted range falls 200 dB and more
// below its band, and that garbage, spread over the whole circular response
// and cut with it, took up to 2 dB off the passband of a unit loopback.
// Bins far below the excitation's strongest are regularised (Tikhonov: Y X*
// / (|X|^2 + e), e kDeconvolutionFloorDb below the peak power), which makes
// the estimate the response through the band W = |X|^2 / (|X|^2 + e). A
// zero-phase W would ring before time 0, which wraps to the block's end
// and is cut off the response (a 100 Hz ... 10 kHz band lost 2.7 dB so);
// W gets the minimum phase of its magnitude instead, so the band-limited
// response stays causal. Only an excitation that leaves a band out is
// limited so: one with fewer than kBandLimitShare of its bins below the
// floor (a sweep over the whole range, MLS; noise, whose spectrum dips into
// a few single bins, where a notch's minimum phase would spread over the
// response and the garbage of one bin is negligible) is left as it was,
// bit for bit.
inline constexpr double kDeconvolutionFloorDb = 90;
inline constexpr double kBandLimitShare = 1e-3;
// The grid the minimum phase is found on (longer spectra take the mean of
// ln W over groups of bins, the phase interpolated between them). ln W is
// taken of at least kBandLimitLeast (-100 dB): below it the estimate holds
// next to nothing, and a deeper logarithm lengthens the cepstrum until its
// aliasing rings before time 0 (-38 dB of the energy at 1e-12, -93 dB at
// this floor, for a sweep faded over 100 Hz ... 10 kHz).
inline constexpr std::size_t kBandLimitGrid = std::size_t{1} << 18;
inline constexpr double kBandLimitLeast = 1e-5;

// X (packed as the transforms pack it) := X (1 + e / |X|^2) / e^(j phi_W),
// so that dividing by it gives the band-limited, causal estimate above.
void BandLimitExcitation(std::span<float> X);

// Block := Samples, then zeros to the end of Block (no larger than it),
// which is zero from ZeroFrom on already.
void PadBlock(std::span<float> Block, std::span<const float> Samples,
              std::size_t ZeroFrom = SIZE_MAX);
