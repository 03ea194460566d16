#include "app/ExcitationFile.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "audiofile/WaveFile.h"

TSingleArray ReadFirstChannel(const std::string& FileName, int32_t MaximumFrames) {
  TWaveFile file;
  file.SetFileName(FileName);
  file.OpenRead();
  const int32_t channels = file.Channels();
  const int32_t frames = file.SampleFrames();
  if (channels < 1) throw std::runtime_error("\"" + FileName + "\" holds no channel.");
  if (frames > MaximumFrames)
    throw std::runtime_error("\"" + FileName + "\" holds " + std::to_string(frames) +
                             " sample frames, more than the " + std::to_string(MaximumFrames) +
                             " that can be used: shorten it.");
  TSingleArray samples(static_cast<std::size_t>(std::max(frames, 0)));
  // Whole frames in chunks of about 64 k samples; the first channel of each
  // frame is kept.
  const int32_t chunkFrames = std::max(1, (1 << 16) / channels);
  std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
  for (int32_t done = 0; done < frames;) {
    const int32_t count = std::min(chunkFrames, frames - done);
    file.ReadSamples(chunk.data(), count * channels);
    for (int32_t j = 0; j < count; ++j)
      samples[static_cast<std::size_t>(done + j)] = chunk[static_cast<std::size_t>(j) * channels];
    done += count;
  }
  file.Close();
  return samples;
}
