#pragma once
// The speech transmission index of the response the window shows, as the
// Analysis page's worker computes it: by the indirect method from an impulse
// response, or, for a recording of the STIPA signal (measured in the window,
// or a file whose record says so), by the direct method from its first
// frames. Speech at 60 dB(A) of the default spectrum against the noise floor
// the file's record holds in dB SPL; without one, uncorrected for level.
// Any thread but the audio thread: it reads the file's header.
#include <optional>
#include <string>

#include "analysis/StiIndex.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

inline constexpr double kWindowSpeechDbA = 60;

struct TStiRequest {
  TSingleArray Samples;
  double Rate = 0;
  // The file whose record may hold the noise floor or name STIPA; empty for
  // none (a response not saved yet).
  std::string RecordFile;
  // The response is a recording of the STIPA signal of this many frames.
  std::optional<TFrame> StipaFrames;
};

struct TShownSti {
  std::optional<TStiFigures> Figures; // none when it cannot be had: Error says why
  TBandModulations Hz;                // each band's modulation frequencies
  bool Stipa = false;
  std::string Levels; // "speech 60 dB(A) (the default), no noise known, uncorrected for level"
  std::string Error;
  std::string Record; // the file whose record was read; empty when none was
};

// Never throws: what went wrong is in Error.
TShownSti ComputeShownSti(const TStiRequest& Request);
