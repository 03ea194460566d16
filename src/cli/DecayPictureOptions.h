#pragma once
// What "waterfall" and "spectrogram" share: the file, its channel, the
// frequency range and the format; reading the channel (bad samples
// refused) and turning the analysis' errors into the command line's.
// Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analysis/DecayPicture.h"
#include "cli/AudioFileReading.h"
#include "cli/DecayPictureOutput.h"

namespace CLI {
class App;
}

struct TDecayPictureOptions {
  std::string Input;
  int32_t Channel = 0;
  std::optional<double> From, To;
  std::string Format = "csv";
};

// IR, --channel, --from, --to and --format.
void AddDecayPictureOptions(CLI::App& Command, TDecayPictureOptions& Options);

// The grid the options ask for (points per octave the command's own).
TDecayGrid DecayGridFrom(const TDecayPictureOptions& Options, int32_t PointsPerOctave);

// Reads the channel, runs Compute on it and writes what it fills in
// Source and returns: a setting the analysis refuses is a usage error, a
// response it cannot take the file's.
void ShowDecayPicture(
    const TDecayPictureOptions& Options, TDecayPictureSource Source,
    const std::function<TDecayPicture(const TChannelSamples&, TDecayPictureSource&)>& Compute);
