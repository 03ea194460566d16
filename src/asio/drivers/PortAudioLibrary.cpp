#include "asio/drivers/PortAudioLibrary.h"

TBoundedLibrary& PortAudioLibrary() {
  static TBoundedLibrary library("PortAudio");
  return library;
}
