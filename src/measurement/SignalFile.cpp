#include "measurement/SignalFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audiofile/AudioFileFormats.h"
#include "audiofile/WaveFile.h"
#include "measurement/SignalChecks.h"

namespace {
// The reader's message, with the file's name in front unless it names it.
[[noreturn]] void ThrowNamed(const std::string& FileName, const std::exception& Error) {
  const std::string message = Error.what();
  if (message.find('"' + FileName + '"') != std::string::npos) throw std::runtime_error(message);
  throw std::runtime_error('"' + FileName + "\": " + message);
}

// The first channel of an open File.
TSingleArray ReadOpen(TAudioFile& File, const std::string& FileName, TFrame MaximumFrames) {
  if (!File.FormatValid()) throw std::runtime_error(File.FormatProblem());
  const int32_t channels = File.Channels();
  const TFrame frames = File.SampleFrames();
  if (channels < 1) throw std::runtime_error("\"" + FileName + "\" holds no channel.");
  if (frames > MaximumFrames)
    throw std::runtime_error("\"" + FileName + "\" holds " + std::to_string(frames) +
                             " sample frames, more than the " + std::to_string(MaximumFrames) +
                             " that can be used: shorten it.");
  // Whole frames in chunks of about 64 k samples; the first channel of each
  // frame is kept, and the array grows with what was read.
  const TFrame chunkFrames = std::max(1, (1 << 16) / channels);
  std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
  TSingleArray samples;
  for (TFrame done = 0; done < frames;) {
    const TFrame count = std::min(chunkFrames, frames - done);
    File.ReadSamples(chunk.data(), count * channels);
    for (TFrame j = 0; j < count; ++j)
      samples.push_back(chunk[static_cast<std::size_t>(j) * channels]);
    done += count;
  }
  File.Close();
  if (const auto bad = FirstBadSample(samples))
    throw std::runtime_error("\"" + FileName + "\" holds the sample value " +
                             SampleText(bad->Value) + " at frame " + std::to_string(bad->Index) +
                             " (first channel): only finite samples within ±1e6 make a sound. "
                             "Repair or replace the File.");
  if (IsSilent(samples))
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
    return ReadOpen(file, FileName, MaximumFrames);
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}

TSignalFile ReadSignalFile(const std::string& FileName, TFrame MaximumFrames) {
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
    signal.Samples = ReadOpen(*file, FileName, MaximumFrames);
    return signal;
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}
