#pragma once
// Signals read from audio files: the excitation chosen as "File", and a
// simulated room. Only the first channel of each frame is kept, as floats
// in -1 ... +1; the file's sample rate is ignored. Window thread.
#include <cstdint>
#include <string>

#include "signal/SampleArrays.h"

// The longest excitation a file may hold, in samples (as for a typed size).
inline constexpr int32_t kMaximumExcitationLength = 1 << 24;

// The first channel of every frame of a WAV file. Throws with the reader's
// message when the file cannot be read, and refuses a file of more than
// MaximumFrames frames, so that a header cannot ask for any amount of memory.
TSingleArray ReadFirstChannel(const std::string& FileName, int32_t MaximumFrames);

inline TSingleArray ReadExcitationFile(const std::string& FileName) {
  return ReadFirstChannel(FileName, kMaximumExcitationLength);
}
