#pragma once
// Where and how the finished impulse response is written: a WAV file with a
// channel per result channel (mono for one input). A measurement's request
// carries it (MeasurementRun.h); the save step reads it. Window thread only.
#include <cstdint>
#include <string>

struct TResultTarget {
  // The resolved name ("?" already replaced by a number).
  std::string FileName;
  // The rate of a result saved without a take; a take's result is written
  // at the take's rate.
  double SampleRate = 44100.0;
  int32_t BitsPerSample = 16;
  // 32-bit IEEE float rather than linear PCM.
  bool Float = false;
};

// "File Type" (the file dialogs' filter index): 1 is 16-bit, 2 is 24-bit
// linear PCM, 3 is 32-bit float; any other value leaves Target as it is.
inline void ApplyFileType(TResultTarget& Target, int32_t FileType) {
  switch (FileType) {
  case 1:
    Target.BitsPerSample = 16, Target.Float = false;
    break;
  case 2:
    Target.BitsPerSample = 24, Target.Float = false;
    break;
  case 3:
    Target.BitsPerSample = 32, Target.Float = true;
    break;
  default:
    break;
  }
}
