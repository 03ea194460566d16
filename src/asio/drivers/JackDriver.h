#pragma once
// "JACK": a client of a running JACK server (jackd, or PipeWire's JACK). One
// port per channel, in_1 ... in_N and out_1 ... out_M, N and M the numbers of
// physical capture and playback ports, or of all the server's audio ports of
// each direction when none is physical, or as TJackSettings says (at least
// one each). By default channel i connects to the i-th physical port;
// TJackSettings can connect channels to any ports instead, and then only
// those of that direction connect. Channel names say what a channel
// connects to.
// The server sets the buffer size and the rate; latencies come from the
// connected ports' latency ranges.
//
// The server's notices become the host's: a buffer-size change is
// kAsioBufferSizeChange, a rate change sampleRateDidChange, a shutdown a
// reset request (the reload then finds no server and the host goes on
// without a driver) and a DeviceFaults shutdown note; every xrun is counted
// in DeviceFaults.
//
// Opening and closing the client are bounded calls (JackClientOpen.h): a
// server that does not answer (frozen by SIGSTOP, say) fails init after a
// few seconds, and a client that cannot be closed is left behind, with what
// its callbacks use kept alive.
//
// Threads: as for IASIODriver. The client is active from init on; JACK's
// process thread delivers buffers to the host only between start and stop,
// and allocates nothing and takes no lock. The notice callbacks run on
// JACK's notification threads and only store atomics and message the host,
// which records the message for its window thread.
#include <jack/jack.h>

#include <cstdint>
#include <memory>
#include <string>

#include "asio/AsioDriver.h"
#include "asio/Guid.h"
#include "asio/drivers/FloatDriverBuffers.h"

inline constexpr TGuid kJackDriverClassId{
    0x5A2E7A10, 0x7C3B, 0x4D2E, {0x9A, 0x51, 0x3F, 0x6B, 0x2C, 0x1D, 0x0E, 0x02}};
inline constexpr const char* kJackDriverName = "JACK";

class TJackDriver final : public IASIODriver {
public:
  // Takes the current JackSettings.
  TJackDriver();
  ~TJackDriver() override;
  TJackDriver(const TJackDriver&) = delete;
  TJackDriver& operator=(const TJackDriver&) = delete;

  // Window thread: asks the host to reload this driver, when it has buffers.
  void RequestReset();

  ASIOBool init(void* sysHandle) override;
  void getDriverName(char* name) override;
  int32_t getDriverVersion() override;
  void getErrorMessage(char* string) override;
  ASIOError start() override;
  ASIOError stop() override;
  ASIOError getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) override;
  ASIOError getLatencies(int32_t* inputLatency, int32_t* outputLatency) override;
  ASIOError getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                          int32_t* granularity) override;
  ASIOError canSampleRate(ASIOSampleRate sampleRate) override;
  ASIOError getSampleRate(ASIOSampleRate* sampleRate) override;
  ASIOError setSampleRate(ASIOSampleRate sampleRate) override;
  ASIOError getClockSources(ASIOClockSource* clocks, int32_t* numSources) override;
  ASIOError setClockSource(int32_t reference) override;
  ASIOError getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) override;
  ASIOError getChannelInfo(ASIOChannelInfo* info) override;
  ASIOError createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels, int32_t bufferSize,
                          ASIOCallbacks* callbacks) override;
  ASIOError disposeBuffers() override;
  ASIOError controlPanel() override;
  ASIOError future(int32_t selector, void* opt) override;
  ASIOError outputReady() override;

private:
  // What JACK's threads use: shared with the bounded calls that open and
  // close the client, which may outlive the driver.
  struct TClient;

  ASIOError Fail(ASIOError Code, std::string Message);
  ASIOError NotReady();
  std::string ChannelName(bool Input, int32_t Channel) const;
  int32_t LatencyOf(bool Input) const;
  void Close();

  std::string FServerName, FClientName;
  std::string FError;
  std::shared_ptr<TClient> FClient;
  bool FOpen = false;
};
