#pragma once
// One libFuzzer input as a whole file in memory: open it for a description,
// then open it again, read every sample it announces (and a little past the
// end), seek, read raw bytes, close. A clean EAudioFileError is a valid
// outcome; anything else (a crash, a sanitizer report, a hang, a huge
// allocation) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audiofile/AudioFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/Stream.h"

template <typename TFile>
int FuzzAudioFile(const uint8_t* Data, size_t Size) {
  // The opening for a description first: it scans what OpenRead decodes.
  try {
    TFile header;
    header.AttachStream(std::make_unique<TMemoryStream>(Data, Size));
    header.OpenReadHeader();
    header.Close();
  } catch (const EAudioFileError&) {
  }
  TFile file;
  file.AttachStream(std::make_unique<TMemoryStream>(Data, Size));
  try {
    file.OpenRead();
    if (file.State() != TAudioFileState::fsReading) return 0;
    float samples[1024];
    const int64_t total = int64_t(file.SampleFrames()) * file.Channels();
    for (int64_t at = 0; at < total + 64; at += 1024)
      file.ReadSamples(samples, 1024);
    file.SeekToFrame(file.SampleFrames() / 3);
    uint8_t raw[333];
    file.ReadRawData(raw, sizeof raw);
    file.ReadSamples(samples, 7);
    file.Close();
  } catch (const EAudioFileError&) {
  }
  return 0;
}
