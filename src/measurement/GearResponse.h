#pragma once
// The measurement gear's response, divided out of every result channel.
// Read when the measurement starts and kept for its deconvolution, so that
// a file that changes or goes during the take changes nothing, and a gear
// that cannot be used is an error before anything plays, never a result
// saved without it. Window thread (or the command line's main thread).
#include <memory>
#include <string>

#include "signal/SampleArrays.h"

struct TGearResponse {
  std::string FileName;
  TSingleArray Samples; // its first channel
  double Rate = 0;      // as its header declares
};

// The first channel of FileName (a WAV, AIFF or AU file, as ReadSignalFile
// reads it), at most kMaximumGearLength frames. Throws the
// reader's std::runtime_error (naming the file, saying what to do) when it
// cannot be read, holds a NaN, infinite or absurd sample, or is silent.
std::shared_ptr<const TGearResponse> ReadGearResponse(const std::string& FileName);

// Throws std::runtime_error naming the gear file when the first Frames
// samples of Gear (those a deconvolution uses) are silent.
void RequireGearSound(const TGearResponse& Gear, std::size_t Frames);
