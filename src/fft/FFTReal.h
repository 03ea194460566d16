#pragma once
// The common part of the real FFT objects: length and order, window
// selection, the four stored flags and the shared bit-reversal table.
//
// Threads: an object is used by one thread at a time. Setting FFTLength takes
// the shared tables' lock (it may allocate); transforms take no lock and do
// not allocate, so they may run on a real-time thread once the object is
// sized, while other objects are sized on other threads.
#include <cstdint>
#include <functional>
#include <span>

#include "fft/BitReversedLUT.h"
#include "fft/WindowFunctions.h"

class TFFTReal {
public:
  TFFTReal(const TFFTReal&) = delete;
  TFFTReal& operator=(const TFFTReal&) = delete;
  virtual ~TFFTReal() = default;

  // A power of two from 1 to 2^30; anything else throws std::invalid_argument.
  // An equal value changes nothing; a new one replaces the work buffer and
  // the bound routines, then fires OnSizeChanged.
  int32_t FFTLength() const { return FFFTLength; }
  void SetFFTLength(int32_t Value);
  // log2 of FFTLength.
  int32_t Order() const { return FOrder; }

  // Binds the mode's window and its WindowFactor; a mode without coefficients
  // is recorded and keeps the window bound before.
  TWindowMode WindowMode() const { return FWindowMode; }
  void SetWindowMode(TWindowMode Value);
  double WindowFactor() const { return FWindowFactor; }

  // Multiplies the first FFTLength samples of Block in place by the window.
  void MultiplyByWindow(std::span<float> Block) const;

  // Multiplies the first FFTLength samples of Block in place by 1/FFTLength.
  void RescaleByLength(std::span<float> Block) const;

  // Stored only: the transforms never window, rescale or convert by themselves.
  bool ApplyWindow() const { return FApplyWindow; }
  void SetApplyWindow(bool Value) { FApplyWindow = Value; }
  bool Rescale() const { return FRescale; }
  void SetRescale(bool Value) { FRescale = Value; }
  bool ReIm2AbsArg() const { return FReIm2AbsArg; }
  void SetReIm2AbsArg(bool Value) { FReIm2AbsArg = Value; }
  bool AbsArg2ReIm() const { return FAbsArg2ReIm; }
  void SetAbsArg2ReIm(bool Value) { FAbsArg2ReIm = Value; }

  // Fired on the setting thread after FFTLength has changed.
  std::function<void(TFFTReal* Sender)> OnSizeChanged;

protected:
  explicit TFFTReal(const TWindowTable& Windows);

  // Sizes the derived object's tables, buffer and routines for the new
  // FFTLength and Order, and sets FBitReversedLUT.
  virtual void AdoptLength() = 0;

  // Throws unless each block holds FFTLength entries.
  void CheckBlocks(std::size_t First, std::size_t Second) const;

  const TBitReversedLUT* FBitReversedLUT = nullptr; // shared, not owned

private:
  const TWindowTable& FWindows;
  int32_t FFFTLength = 0;
  int32_t FOrder = 0;
  TWindowMode FWindowMode = TWindowMode::wmRectangular;
  TWindowRoutine FWindowRoutine = nullptr;
  double FWindowFactor = 1.0;
  bool FApplyWindow = false;
  bool FRescale = false;
  bool FReIm2AbsArg = false;
  bool FAbsArg2ReIm = false;
};
