#include "FuzzAudioFile.h"
#include "audiofile/AUFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzAudioFile<TAUFile>(Data, Size);
}
