#include "FuzzAudioFile.h"
#include "audiofile/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzAudioFile<TWaveFile>(Data, Size);
}
