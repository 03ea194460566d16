#pragma once
// A scriptable driver for the host's tests: records every call the host makes
// and answers (or fails, or throws) as its script says. It has no thread: a
// test plays the driver's thread by calling Switch and Message itself.
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "asio/AsioDriver.h"
#include "asio/AsioDriverBackends.h"

class TFaultDriver;

struct TFaultScript {
  // Operation names in call order, across every driver instance.
  std::vector<std::string> Calls;
  // Operations that throw std::runtime_error instead of answering.
  std::set<std::string> Throws;

  ASIOBool InitResult = ASIOTrue;
  int32_t Version = 7;
  int32_t Inputs = 2, Outputs = 2;
  int32_t MinSize = 64, MaxSize = 1024, PreferredSize = 256, Granularity = -1;
  double Rate = 48000.0;
  // setSampleRate refuses every rate (ASE_NoClock) and the driver keeps Rate.
  bool RefusesRates = false;
  int32_t InputLatency = 100, OutputLatency = 200;
  // Per channel; channels beyond the list have DefaultType.
  std::vector<ASIOSampleType> InputTypes, OutputTypes;
  ASIOSampleType DefaultType = ASIOSTInt32LSB;
  ASIOError CreateBuffersResult = ASE_OK;
  ASIOError StartResult = ASE_OK;
  // `future` selectors answered ASE_SUCCESS.
  std::set<int32_t> Capabilities;
  ASIOError SamplePositionResult = ASE_OK;
  int64_t SamplePosition = 0;
  // What every driver buffer holds when it is created.
  uint8_t BufferFill = 0x5A;
  // The backend creates no driver at all.
  bool CreateFails = false;

  // Seen by the driver.
  std::vector<double> SetRates;
  std::vector<int32_t> FutureSelectors;
  bool FutureOptionsNull = true;
  struct TCreate {
    uintptr_t Block;
    int32_t NumChannels, BufferSize;
    std::vector<std::pair<bool, int32_t>> Entries; // isInput, channel
  };
  std::vector<TCreate> Creates;
  int Created = 0, Destroyed = 0;
  // The newest live instance, and every live one.
  std::vector<TFaultDriver*> Live;
  TFaultDriver* Driver() const { return Live.empty() ? nullptr : Live.back(); }
};

class TFaultDriver final : public IASIODriver {
public:
  explicit TFaultDriver(std::shared_ptr<TFaultScript> Script);
  ~TFaultDriver() override;

  // Plays the driver's thread: the host's callbacks, as createBuffers got
  // them.
  void Switch(int32_t Index);
  ASIOTime* SwitchWithTime(ASIOTime& Time, int32_t Index);
  int32_t Message(int32_t Selector, int32_t Value);
  void RateChanged(double Rate);
  // A driver buffer half; null when there is none.
  uint8_t* Half(bool Input, int32_t Channel, int32_t Index);
  std::size_t HalfBytes(bool Input, int32_t Channel) const;
  bool HasBuffers() const { return FCallbacks != nullptr; }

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
  void Call(const char* Name);
  ASIOSampleType TypeOf(bool Input, int32_t Channel) const;

  std::shared_ptr<TFaultScript> FScript;
  ASIOCallbacks* FCallbacks = nullptr;
  bool FRunning = false;
  struct TBuffer {
    bool Input;
    int32_t Channel;
    std::vector<uint8_t> Halves[2];
  };
  std::vector<TBuffer> FBuffers;
};

// A backend named Name listing one entry per name, each creating a
// TFaultDriver on Script.
TAsioDriverBackend FaultBackend(std::shared_ptr<TFaultScript> Script,
                                std::vector<std::string> Names, std::string Name = "fault");
