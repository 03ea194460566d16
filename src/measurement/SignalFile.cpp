#include "measurement/SignalFile.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileOpener.h"
#include "audiofile/AudioFilePieces.h"
#include "measurement/SignalChecks.h"
#include "measurement/TakeStamp.h"

namespace {
// The first Keep channels (all, if fewer) of every frame of an open File.
std::vector<TSingleArray> ReadOpen(TAudioFile& File, const std::string& FileName, int32_t Keep) {
  const int32_t channels = File.Channels();
  const TFrame frames = File.SampleFrames();
  // The arrays grow with what was read.
  std::vector<TSingleArray> samples(static_cast<std::size_t>(std::min(channels, Keep)));
  ReadInPieces(File, frames, [&](const float* Piece, TFrame Count) {
    for (std::size_t c = 0; c < samples.size(); ++c)
      for (TFrame j = 0; j < Count; ++j)
        samples[c].push_back(Piece[static_cast<std::size_t>(j) * channels + c]);
  });
  File.Close();
  for (std::size_t c = 0; c < samples.size(); ++c)
    if (const auto bad = FirstBadSample(samples[c]))
      throw std::runtime_error(
          "\"" + FileName + "\" holds the sample value " + SampleText(bad->Value) + " at frame " +
          std::to_string(bad->Index) +
          (c == 0 ? std::string(" (first channel)") : " (channel " + std::to_string(c) + ")") +
          ": only finite samples within ±1e6 make a sound. "
          "Repair or replace the file.");
  // One silent channel among others is a choice (an input that hears
  // nothing); all of them silent is no signal.
  if (std::all_of(samples.begin(), samples.end(),
                  [](const TSingleArray& Channel) { return IsSilent(Channel); }))
    throw std::runtime_error("\"" + FileName + "\" is silent (" +
                             (frames == 0
                                  ? std::string("it holds no samples")
                                  : "all of its " + std::to_string(frames) + " samples are 0") +
                             "): choose a file that holds the signal.");
  return samples;
}

// FileName's opened file and its first Keep channels, the reader's errors
// named after the file.
template <typename TUse>
auto ReadSignal(const std::string& FileName, const TAudioFileOpening& How, int32_t Keep,
                TUse&& Use) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFile(FileName, How);
  std::vector<TSingleArray> channels;
  try {
    channels = ReadOpen(*file, FileName, Keep);
  } catch (const EAudioFileError& error) {
    throw EAudioFileError(error.Code(), NamedAudioFileMessage(FileName, error.what()), FileName);
  }
  return Use(*file, std::move(channels));
}

template <typename TUse>
auto ReadSignal(const std::string& FileName, TFrame MaximumFrames, int32_t Keep, TUse&& Use) {
  TAudioFileOpening capped;
  capped.MaximumFrames = std::max<TFrame>(MaximumFrames, 0);
  return ReadSignal(FileName, capped, Keep, std::forward<TUse>(Use));
}

TSignalFile AsSignalFile(const TAudioFile& File, std::vector<TSingleArray> Channels) {
  TSignalFile signal;
  signal.Rate = File.SampleRate();
  signal.Channels = File.Channels();
  signal.Take = TakeStampOf(File);
  signal.Samples = std::move(Channels.front());
  std::move(Channels.begin() + 1, Channels.end(), std::back_inserter(signal.MoreChannels));
  return signal;
}
} // namespace

TSingleArray ReadFirstChannel(const std::string& FileName, TFrame MaximumFrames) {
  return ReadSignal(FileName, MaximumFrames, 1,
                    [](const TAudioFile&, auto Channels) { return std::move(Channels.front()); });
}

std::vector<TSingleArray> ReadChannels(const std::string& FileName, TFrame MaximumFrames,
                                       int32_t MaximumChannels) {
  return ReadSignal(FileName, MaximumFrames, std::max(MaximumChannels, 1),
                    [](const TAudioFile&, auto Channels) { return Channels; });
}

TSignalFile ReadSignalFile(const std::string& FileName, TFrame MaximumFrames,
                           int32_t MaximumChannels) {
  return ReadSignal(FileName, MaximumFrames, std::max(MaximumChannels, 1), AsSignalFile);
}

TSignalFile ReadSignalFile(const std::string& FileName, const TAudioFileOpening& How) {
  return ReadSignal(FileName, How, 1, AsSignalFile);
}
