#pragma once
// The abstract driver: the 21 operations the host calls, in the order of the
// driver interface. Every backend (the simulated loopback, JACK, PortAudio)
// implements it; the host speaks to nothing else.
//
// Threads: all operations are called from the window thread, except
// getSamplePosition and outputReady, which the host calls from inside a
// buffer callback. The driver calls the host's ASIOCallbacks on a thread of
// its own, only between a successful start and the return of stop: stop
// returns after the last callback has returned. Buffer halves belong to the
// host only during the callback for that half.
#include <cstdint>

#include "asio/AsioTypes.h"

class IASIODriver {
public:
  virtual ~IASIODriver() = default;

  // 1. First call after creation; false: the driver cannot be used.
  virtual ASIOBool init(void* sysHandle) = 0;
  // 2. At most kAsioNameSize characters including the terminator.
  virtual void getDriverName(char* name) = 0;
  // 3.
  virtual int32_t getDriverVersion() = 0;
  // 4. At most kAsioErrorMessageSize characters including the terminator.
  virtual void getErrorMessage(char* string) = 0;
  // 5. ASE_OK: buffer callbacks begin.
  virtual ASIOError start() = 0;
  // 6. Returns after the last buffer callback has returned.
  virtual ASIOError stop() = 0;
  // 7.
  virtual ASIOError getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) = 0;
  // 8. In samples.
  virtual ASIOError getLatencies(int32_t* inputLatency, int32_t* outputLatency) = 0;
  // 9. A granularity of -1 means powers of two between minimum and maximum.
  virtual ASIOError getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                                  int32_t* granularity) = 0;
  // 10.
  virtual ASIOError canSampleRate(ASIOSampleRate sampleRate) = 0;
  // 11.
  virtual ASIOError getSampleRate(ASIOSampleRate* sampleRate) = 0;
  // 12.
  virtual ASIOError setSampleRate(ASIOSampleRate sampleRate) = 0;
  // 13. numSources: in, the array's capacity; out, the number of sources.
  virtual ASIOError getClockSources(ASIOClockSource* clocks, int32_t* numSources) = 0;
  // 14.
  virtual ASIOError setClockSource(int32_t reference) = 0;
  // 15. ASE_OK marks both values valid. Called inside buffer callbacks.
  virtual ASIOError getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) = 0;
  // 16. info->channel and info->isInput are in, the rest out.
  virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
  // 17. Fills both buffer addresses of every entry. The callbacks record
  // stays valid until disposeBuffers.
  virtual ASIOError createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                  int32_t bufferSize, ASIOCallbacks* callbacks) = 0;
  // 18.
  virtual ASIOError disposeBuffers() = 0;
  // 19. The driver's own settings.
  virtual ASIOError controlPanel() = 0;
  // 20. Capability queries answer ASE_SUCCESS when supported.
  virtual ASIOError future(int32_t selector, void* opt) = 0;
  // 21. Called at the end of every buffer switch, inside the callback.
  virtual ASIOError outputReady() = 0;
};
