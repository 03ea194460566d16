#pragma once
// libsndfile as a WAV writer and reader that nobody here wrote.
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

struct TSndfileRead {
  SF_INFO Info{};
  // Interleaved; empty when the file could not be opened.
  std::vector<float> Samples;
};

// Writes Interleaved as a WAV file of Channels channels (Format: an
// SF_FORMAT_ subtype, 32-bit float by default). False when libsndfile
// could not write it.
inline bool WriteWithSndfile(const std::filesystem::path& Path,
                             const std::vector<float>& Interleaved, int Channels,
                             int SampleRate = 44100, int Format = SF_FORMAT_FLOAT) {
  SF_INFO info{};
  info.samplerate = SampleRate;
  info.channels = Channels;
  info.format = SF_FORMAT_WAV | Format;
  SNDFILE* file = sf_open(Path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const sf_count_t frames = static_cast<sf_count_t>(Interleaved.size()) / Channels;
  const bool written = sf_writef_float(file, Interleaved.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

inline TSndfileRead ReadWithSndfile(const std::filesystem::path& Path) {
  TSndfileRead result;
  SNDFILE* file = sf_open(Path.c_str(), SFM_READ, &result.Info);
  if (!file) return result;
  result.Samples.resize(static_cast<std::size_t>(result.Info.frames * result.Info.channels));
  sf_readf_float(file, result.Samples.data(), result.Info.frames);
  sf_close(file);
  return result;
}
