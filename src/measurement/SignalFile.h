#pragma once
// Signals read from audio files: an excitation chosen as "File", a gear
// response, a simulated room. Only the first channel of each frame is kept
// (or, for a room, its first channels), as floats in -1 ... +1; the file's
// sample rate is ignored. Window thread (or the command line's main thread).
#include <cstdint>
#include <string>
#include <vector>

#include "signal/Frames.h"
#include "signal/SampleArrays.h"

// The first channel of every frame of a WAV file. Throws with the reader's
// message, naming the file, when it cannot be read, and refuses a file of
// more than MaximumFrames frames, so that a header cannot ask for any amount
// of memory.
TSingleArray ReadFirstChannel(const std::string& FileName, TFrame MaximumFrames);

// The first MaximumChannels channels of a WAV file (all, if it has fewer),
// each as an array of its samples; otherwise as ReadFirstChannel.
std::vector<TSingleArray> ReadChannels(const std::string& FileName, TFrame MaximumFrames,
                                       int32_t MaximumChannels);
