#pragma once
// The settings the engine reads at each use, including inside the buffer
// calls. The window (or the command line) writes them from its thread at any
// time; hence atomics. The window's controls and the settings file keep their
// own names for them ("SEReps", "Repetitions"); these are the measurement's.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "measurement/Take.h"
#include "signal/Frames.h"

// One output the excitation plays on, from this position of the take on
// (samples after the start of the excitation's first output).
struct TPlayedOutput {
  int32_t Output = 0;
  TFrame Start = 0;
};

// The additional latency's range, samples either way: ample for any chain
// (2^30 samples are over 6 hours at 48 kHz), and far from overflowing the
// 64-bit sum with the driver's latencies.
inline constexpr TFrame kMaxAdditionalLatency = TFrame{1} << 30;

struct TMeasurementSettings {
  // Noise-floor time in whole seconds; 0 skips the noise phase.
  std::atomic<int32_t> NoiseFloorSeconds{2};
  // Maximum recording length in whole seconds; 0 for no limit.
  std::atomic<int32_t> MaximumLengthSeconds{20};
  // Repetitions; 0 (or less) ends the measurement at once.
  std::atomic<int32_t> Repetitions{1};
  // Samples added to the driver's latencies, may be negative; at most
  // kMaxAdditionalLatency either way.
  std::atomic<TFrame> AdditionalLatency{0};
  // The device's input gain and output attenuation as linear factors
  // (DeviceLevels.h): every recorded input is scaled by the gain before it
  // is measured, the excitation by the attenuation as it is played. Read
  // when a measurement starts.
  std::atomic<float> InputGainFactor{1.0f};
  std::atomic<float> OutputAttenuationFactor{1.0f};
  // Deconvolve the recording; otherwise the averaged recording is the result.
  std::atomic<bool> UseDeconvolution{true};
  // Without a maximum length the recording may run this far beyond the
  // excitation and the latency before the repetition is ended; its storage
  // is reserved before the host starts, since the audio thread cannot
  // allocate.
  std::atomic<int32_t> UnlimitedHeadroomSeconds{60};
  // There is a result file to save to: the save step runs. Read when the
  // last repetition has ended.
  std::atomic<bool> SaveResult{false};
  // The inputs recorded from the one excitation, in the order of the
  // result's channels; empty records the host's InputChannelOffset alone.
  // Window thread only; read when a measurement starts.
  std::vector<int32_t> Inputs;
  // An input wired straight from the output (a cable, a loop-back port),
  // listed in Inputs or not: its response gives the take's real delay, by
  // which every other channel is shifted. -1 for none. Window thread only.
  int32_t ReferenceInput = -1;
  // The reference stays in the result, as its last channel. Window thread only.
  bool KeepReference = false;
  // Where the excitation plays: several outputs at once (a loudspeaker and
  // the loop-back of a timing reference), or one after another within one
  // take (overlapped sweeps); the take lasts until the last has played.
  // Empty plays it once on the host's OutputChannelOffset. Window thread
  // only; read when a measurement starts.
  std::vector<TPlayedOutput> Playback;
  // The noise of an earlier take of the same run, one per recorded channel:
  // its noise mean and peak stand for a noise phase when NoiseFloorSeconds
  // is 0, so that a run measures the noise once. Window thread only.
  std::vector<TChannelTake> CarriedNoise;
};
