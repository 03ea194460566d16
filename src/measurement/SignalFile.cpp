#include "measurement/SignalFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "measurement/SignalChecks.h"
#include "measurement/TakeStamp.h"

namespace {
// The reader's message, with the file's name in front unless it names it.
[[noreturn]] void ThrowNamed(const std::string& FileName, const std::exception& Error) {
  const std::string message = Error.what();
  if (message.find('"' + FileName + '"') != std::string::npos) throw std::runtime_error(message);
  throw std::runtime_error('"' + FileName + "\": " + message);
}

// The first Keep channels (all, if fewer) of every frame of an open File.
std::vector<TSingleArray> ReadOpen(TAudioFile& File, const std::string& FileName,
                                   TFrame MaximumFrames, int32_t Keep) {
  if (!File.FormatValid()) throw std::runtime_error(File.FormatProblem());
  const int32_t channels = File.Channels();
  const TFrame frames = File.SampleFrames();
  if (channels < 1) throw std::runtime_error("\"" + FileName + "\" holds no channel.");
  if (frames > MaximumFrames)
    throw std::runtime_error("\"" + FileName + "\" holds " + std::to_string(frames) +
                             " sample frames, more than the " + std::to_string(MaximumFrames) +
                             " that can be used: shorten it.");
  // Whole frames in chunks of about 64 k samples; the arrays grow with what
  // was read.
  const TFrame chunkFrames = std::max(1, (1 << 16) / channels);
  std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
  std::vector<TSingleArray> samples(static_cast<std::size_t>(std::min(channels, Keep)));
  for (TFrame done = 0; done < frames;) {
    const TFrame count = std::min(chunkFrames, frames - done);
    File.ReadSamples(chunk.data(), count * channels);
    for (std::size_t c = 0; c < samples.size(); ++c)
      for (TFrame j = 0; j < count; ++j)
        samples[c].push_back(chunk[static_cast<std::size_t>(j) * channels + c]);
    done += count;
  }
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
} // namespace

TSingleArray ReadFirstChannel(const std::string& FileName, TFrame MaximumFrames) {
  try {
    TWaveFile file;
    file.SetFileName(FileName);
    file.OpenRead();
    return std::move(ReadOpen(file, FileName, MaximumFrames, 1).front());
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}

std::vector<TSingleArray> ReadChannels(const std::string& FileName, TFrame MaximumFrames,
                                       int32_t MaximumChannels) {
  try {
    TWaveFile file;
    file.SetFileName(FileName);
    file.OpenRead();
    return ReadOpen(file, FileName, MaximumFrames, std::max(MaximumChannels, 1));
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}

TSignalFile ReadSignalFile(const std::string& FileName, TFrame MaximumFrames,
                           int32_t MaximumChannels) {
  try {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error))
      throw std::runtime_error("\"" + FileName +
                               "\" is no regular file (missing, a folder or a device): choose a "
                               "sound file.");
    const TAudioFileFormat* format = AudioFileFormats().FindByFileName(FileName);
    std::unique_ptr<TAudioFile> file = format && format->FileClass->Create
                                           ? format->FileClass->Create()
                                           : std::make_unique<TWaveFile>();
    file->SetFileName(FileName);
    file->OpenRead();
    TSignalFile signal;
    signal.Rate = file->SampleRate();
    signal.Channels = file->Channels();
    signal.Take = TakeStampOf(*file);
    std::vector<TSingleArray> channels =
        ReadOpen(*file, FileName, MaximumFrames, std::max(MaximumChannels, 1));
    signal.Samples = std::move(channels.front());
    std::move(channels.begin() + 1, channels.end(), std::back_inserter(signal.MoreChannels));
    return signal;
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}
