#pragma once
// Opening sound files for the commands: any format of the registry, and one
// channel of it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/AudioFile.h"
#include "audiofile/AudioFilePieces.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"

// FileName opened for reading as OpenAudioFile (audiofile/AudioFileOpener.h)
// opens it, its refusals thrown as ECommandError with the opener's message.
// A file shorter than its header says opens with what it holds and a
// warning on stderr (ShortfallText's).
std::unique_ptr<TAudioFile> OpenAudioFileForReading(const std::string& FileName);

// OpenAudioFileForReading for a description of the file: its format,
// frame count and tags are read, but a file that would be decoded whole
// into memory (MPEG in WAV) is only scanned, and its samples are not read.
std::unique_ptr<TAudioFile> OpenAudioFileForDescription(const std::string& FileName);

// A file that ends before its header says it does is read as far as it
// goes, with this word on stderr (Shortfall is ShortfallText's): a copy cut
// short, a save that was killed.
void WarnOfShortfall(const std::string& FileName, const std::string& Shortfall);

// The warning OpenAudioFileForReading gives, for a file that another reader
// (the measurement's) reads: its header is read, its samples are not, and
// a file that cannot be read is left to that reader to report.
void WarnIfCutShort(const std::string& FileName);

// One channel of a sound file in any format FileName's reader knows, with
// the file's rate and channel count.
struct TChannelSamples {
  TSingleArray Samples;
  double Rate = 0;
  int32_t Channels = 0;
};

// Channel (0-based) of every frame of FileName. Throws ECommandError when
// the file cannot be read or has no such channel, saying which it has.
TChannelSamples ReadChannel(const std::string& FileName, int32_t Channel);

// A channel as it is read: Consume(Piece, Frames, Stride) gets Frames of its
// samples at Piece[0], Piece[Stride], ...
using TChannelPieces = std::function<void(const float* Piece, int32_t Frames, std::size_t Stride)>;
struct TChannelStream {
  double Rate = 0;
  TFrame Frames = 0;
};
// Channel of FileName piece by piece, so that no more than a piece is held:
// Start with the rate and length first. Throws as ReadChannel does.
void StreamChannel(const std::string& FileName, int32_t Channel,
                   const std::function<void(const TChannelStream&)>& Start,
                   const TChannelPieces& Consume);

// Every channel of a sound file, apart, with its rate.
struct TAudioChannels {
  double Rate = 0;
  TArrayOfSingleArray Channels;
};

// All samples of FileName (any format OpenAudioFileForReading knows),
// channel by channel. Throws ECommandError as OpenAudioFileForReading does.
TAudioChannels ReadAllChannels(const std::string& FileName);
