#pragma once
// PortAudio devices (ALSA and the other host APIs PortAudio offers, its JACK
// host API among them): one full-duplex stream of 32-bit float on a device
// with both inputs and outputs, or on the default input and output pair.
// The buffer size is the one the host asks for; the rates are the ones the
// device accepts; latencies come from the open stream's info, in samples.
// Every input overflow or output underflow the stream reports while running
// is counted in DeviceFaults.
//
// Every PortAudio call that can wait on the device or its server is bounded
// (PortAudioLibrary.h): one that does not return in time fails with a
// message, and the stream it concerned is never touched again; what its
// callback uses is then kept alive for good.
//
// Threads: as for IASIODriver. PortAudio's callback thread delivers buffers
// to the host between start and stop, and allocates nothing and takes no
// lock.
#include <portaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "asio/AsioDriver.h"
#include "asio/Guid.h"
#include "asio/drivers/FloatDriverBuffers.h"

inline constexpr TGuid kPortAudioDriverClassId{
    0x5A2E7A10, 0x7C3B, 0x4D2E, {0x9A, 0x51, 0x3F, 0x6B, 0x2C, 0x1D, 0x0E, 0x03}};
// The entry of the default input and output pair.
inline constexpr const char* kPortAudioDefaultName = "PortAudio: default input and output";
inline constexpr const char* kPortAudioDefaultDevice = "default";

// "<host API>/<device>", what identifies a device across runs (its index
// does not).
std::string PortAudioDeviceKey(PaDeviceIndex Device);
// "<host API>: <device>", what the user sees.
std::string PortAudioDeviceName(PaDeviceIndex Device);

class TPortAudioDriver final : public IASIODriver {
public:
  // Device: a PortAudioDeviceKey or kPortAudioDefaultDevice.
  explicit TPortAudioDriver(std::string Device);
  ~TPortAudioDriver() override;
  TPortAudioDriver(const TPortAudioDriver&) = delete;
  TPortAudioDriver& operator=(const TPortAudioDriver&) = delete;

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
  struct TStream;

  ASIOError Fail(ASIOError Code, std::string Message);
  ASIOError NotReady();
  PaStreamParameters Parameters(bool Input) const;
  ASIOError OpenStream();
  void CloseStream();
  // The stream's library calls, bounded; false (with FError set) when
  // PortAudio did not answer.
  bool Bounded(const std::string& What, std::chrono::milliseconds Timeout,
               std::function<void()> Work, std::function<void()> IfGivenUp = {});

  std::string FDevice;
  std::string FError;
  bool FInitialized = false;
  PaDeviceIndex FInputDevice = paNoDevice, FOutputDevice = paNoDevice;
  int32_t FInputs = 0, FOutputs = 0;
  double FRate = 0.0;
  // What the stream's callback uses: shared with bounded calls that may
  // outlive the driver.
  std::shared_ptr<TStream> FStream;
};
