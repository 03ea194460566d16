#include "FuzzAudioFile.h"
#include "audiofile/AIFFFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzAudioFile<TAIFFFile>(Data, Size);
}
