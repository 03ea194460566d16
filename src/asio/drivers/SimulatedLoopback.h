#pragma once
// "Simulated Loopback": a driver with no hardware behind it. Each output
// channel plays back into the input of the same index through a room (an
// impulse response), a delay that the driver reports as its latencies (or,
// when asked, reports wrongly), and added noise. A room of several channels
// plays the first output into as many inputs, one room channel each. It runs its own thread, one
// buffer per buffer duration or as fast as the host takes them, and speaks every sample type the
// host converts, so that the whole host path is exercised. Settings: SimulatedLoopbackSettings.h.
//
// Threads: as for IASIODriver. The device thread runs from start to stop;
// there it renders the inputs, calls the host and takes the outputs back,
// without allocating or locking.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "asio/AsioDriver.h"
#include "asio/Guid.h"
#include "asio/SampleConversion.h"
#include "asio/drivers/LoopbackConvolver.h"
#include "asio/drivers/MemorylessNonlinearity.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"

inline constexpr TGuid kSimulatedLoopbackClassId{
    0x5A2E7A10, 0x7C3B, 0x4D2E, {0x9A, 0x51, 0x3F, 0x6B, 0x2C, 0x1D, 0x0E, 0x01}};
inline constexpr const char* kSimulatedLoopbackName = "Simulated Loopback";

class TSimulatedLoopbackDriver final : public IASIODriver {
public:
  // Takes the current SimulatedLoopbackSettings.
  TSimulatedLoopbackDriver();
  ~TSimulatedLoopbackDriver() override;

  // Window thread: asks the host to reload this driver, when it has buffers.
  void RequestReset();
  // Buffers the device delivered since start.
  int64_t Cycles() const { return FCycles.load(std::memory_order_relaxed); }
  // Real-time cycles that started more than ten buffers late and were not
  // caught up.
  int64_t LateCycles() const { return FLateCycles.load(std::memory_order_relaxed); }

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
  ASIOError Fail(ASIOError Code, std::string Message);
  void JoinThread();
  // The loops and routes for the created buffers' size (window thread).
  void PrepareLoops();
  // Each output through its own room, or a cable into its own input.
  void PrepareOutputRooms(int32_t Delay);
  void Run();
  void RenderInputs(int Index);
  void Deliver(int Index, int64_t Position);
  void TakeOutputs(int Index);

  TSimulatedLoopbackSettings FSettings;
  std::string FError;

  // Created buffers: both halves of every channel, null where the host asked
  // for none.
  int32_t FBufferSize = 0;
  int32_t FBytes = 0;
  std::vector<unsigned char> FMemory;
  std::vector<void*> FInputHalves, FOutputHalves; // [channel * 2 + half]
  ASIOCallbacks* FCallbacks = nullptr;
  bool FUseTimeInfo = false;

  // Where an input's sound comes from: a loop and its room channel; no
  // loop for an input that hears only the noise.
  struct TRoute {
    int32_t Loop = -1;
    TFrame RoomChannel = 0;
  };
  int32_t FInputCount = 0;
  std::vector<TLoopbackConvolver> FLoops;   // one per output that plays into an input
  std::vector<int32_t> FLoopOutputs;        // the output of each loop
  std::vector<std::vector<TRoute>> FRoutes; // per input: every loop it hears
  TMemorylessNonlinearity FNonlinearity;
  TOutConvert FEncode = nullptr; // what the hardware delivers
  TInConvert FDecode = nullptr;  // what the hardware plays
  TSingleArray FBlock;
  TSingleArray FHeardBlock; // one loop's part of an input that hears several
  std::vector<unsigned char> FRaw;
  float FNoiseAmplitude = 0.0f;
  uint32_t FNoiseState = 1;
  // The input tone, when the settings ask for one: its peak, its step per
  // sample and its phase at the next buffer (radians, kept within 2 pi).
  float FToneAmplitude = 0.0f;
  double FToneStep = 0.0, FTonePhase = 0.0;
  ASIOTime FTime{};

  std::thread FThread;
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopRequested{false};
  std::atomic<int64_t> FSamplePosition{0};
  std::atomic<int64_t> FSystemTime{0};
  std::atomic<int64_t> FCycles{0};
  std::atomic<int64_t> FLateCycles{0};
};
