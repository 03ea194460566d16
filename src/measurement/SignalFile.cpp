#include "measurement/SignalFile.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "audiofile/WaveFile.h"

namespace {
// The reader's message, with the file's name in front unless it names it.
[[noreturn]] void ThrowNamed(const std::string& FileName, const std::exception& Error) {
  const std::string message = Error.what();
  if (message.find('"' + FileName + '"') != std::string::npos) throw std::runtime_error(message);
  throw std::runtime_error('"' + FileName + "\": " + message);
}

// The first Keep channels (all, if fewer) of every frame.
std::vector<TSingleArray> ReadWave(const std::string& FileName, TFrame MaximumFrames,
                                   int32_t Keep) {
  TWaveFile file;
  file.SetFileName(FileName);
  file.OpenRead();
  const int32_t channels = file.Channels();
  const TFrame frames = file.SampleFrames();
  if (channels < 1) throw std::runtime_error("\"" + FileName + "\" holds no channel.");
  if (frames > MaximumFrames)
    throw std::runtime_error("\"" + FileName + "\" holds " + std::to_string(frames) +
                             " sample frames, more than the " + std::to_string(MaximumFrames) +
                             " that can be used: shorten it.");
  std::vector<TSingleArray> samples(
      static_cast<std::size_t>(std::min(channels, Keep)),
      TSingleArray(static_cast<std::size_t>(std::max<TFrame>(frames, 0))));
  // Whole frames in chunks of about 64 k samples.
  const TFrame chunkFrames = std::max(1, (1 << 16) / channels);
  std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
  for (TFrame done = 0; done < frames;) {
    const TFrame count = std::min(chunkFrames, frames - done);
    file.ReadSamples(chunk.data(), count * channels);
    for (std::size_t c = 0; c < samples.size(); ++c)
      for (TFrame j = 0; j < count; ++j)
        samples[c][static_cast<std::size_t>(done + j)] =
            chunk[static_cast<std::size_t>(j) * channels + c];
    done += count;
  }
  file.Close();
  return samples;
}
} // namespace

TSingleArray ReadFirstChannel(const std::string& FileName, TFrame MaximumFrames) {
  try {
    return std::move(ReadWave(FileName, MaximumFrames, 1).front());
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}

std::vector<TSingleArray> ReadChannels(const std::string& FileName, TFrame MaximumFrames,
                                       int32_t MaximumChannels) {
  try {
    return ReadWave(FileName, MaximumFrames, std::max(MaximumChannels, 1));
  } catch (const std::exception& error) {
    ThrowNamed(FileName, error);
  }
}
