#pragma once
// Signals read from audio files: an excitation chosen as "File", a gear
// response, a simulated room. Only the first channel of each frame is kept
// (or, for a room, its first channels), as floats in -1 ... +1; the file's
// sample rate is not used here (DeviceRate.h checks it where it matters). Window thread (or the
// command line's main thread).
#include <cstdint>
#include <string>
#include <vector>

#include "audiofile/AudioFileOpener.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

// The longest gear response that can matter: half the largest transform a
// measurement's recording (99 s at 192 kHz, or the longest excitation and a
// minute) needs, with room to spare.
inline constexpr TFrame kMaximumGearLength = TFrame{1} << 26;

// The first channel of every frame of a sound file in any format
// OpenAudioFile (audiofile/AudioFileOpener.h) knows. Throws
// std::runtime_error with a message naming the file when it cannot be
// opened or read (the opener's or the reader's message), when it holds more
// than MaximumFrames frames (judged from its length before any sample is
// read; memory grows as samples arrive), when a sample is NaN, infinite or
// absurdly large (naming the first such frame), and when every sample is 0.
TSingleArray ReadFirstChannel(const std::string& FileName, TFrame MaximumFrames);

// The first MaximumChannels channels of a sound file (all, if it has fewer),
// each as an array of its samples; refused as ReadFirstChannel refuses,
// except that one silent channel among others is kept (only all of them
// silent is refused).
std::vector<TSingleArray> ReadChannels(const std::string& FileName, TFrame MaximumFrames,
                                       int32_t MaximumChannels);
// A response file as the window takes it when one is dropped: the first
// channel, as ReadFirstChannel reads and checks it, with the file's rate,
// channel count and take.
struct TSignalFile {
  TSingleArray Samples;
  // The channels after the first, up to the count asked for.
  std::vector<TSingleArray> MoreChannels;
  double Rate = 0;
  int32_t Channels = 0;
  // The take's identity the file is stamped with (TakeStamp.h); empty if none.
  std::string Take;
};
TSignalFile ReadSignalFile(const std::string& FileName, TFrame MaximumFrames,
                           int32_t MaximumChannels = 1);
// The first channel only, opened as How asks (its frame limit, its word
// on a file cut short).
TSignalFile ReadSignalFile(const std::string& FileName, const TAudioFileOpening& How);
