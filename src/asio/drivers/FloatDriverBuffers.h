#pragma once
// What the JACK and PortAudio drivers share: the host's double buffers for a
// device that works in 32-bit float (both halves of every channel the host
// asked for), the hand-over of one half to the host's callbacks, and a gate
// that lets the window thread wait until the audio thread has left the host.
//
// Threads: Create and Dispose on the window thread while no buffer is being
// delivered; the half accessors and Deliver on the audio thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "asio/AsioTypes.h"

// Copies Text into an ASIO text field of Size bytes, cut on a UTF-8
// boundary and terminated.
void CopyAsioText(char* Dest, int Size, const std::string& Text);

// getClockSources and setClockSource of a device with one clock, Name.
ASIOError ListSingleClock(ASIOClockSource* Clocks, int32_t* NumSources, const char* Name);
ASIOError SelectSingleClock(int32_t Reference, std::string& Error);

class TFloatDriverBuffers {
public:
  // Checks the records against the device's channel counts, allocates both
  // halves of every requested channel (zeroed) and writes their addresses
  // into the records. ASE_OK, or an error code with Error saying why.
  ASIOError Create(ASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize, int32_t Inputs,
                   int32_t Outputs, ASIOCallbacks* Callbacks, std::string& Error);
  void Dispose();

  bool Created() const { return FCallbacks != nullptr; }
  int32_t BufferSize() const { return FBufferSize; }
  ASIOCallbacks* Callbacks() const { return FCallbacks; }

  // Null when the host asked for no buffer on that channel.
  float* Input(int32_t Channel, int Half) const {
    return FInputs[static_cast<std::size_t>(Channel) * 2 + static_cast<std::size_t>(Half)];
  }
  float* Output(int32_t Channel, int Half) const {
    return FOutputs[static_cast<std::size_t>(Channel) * 2 + static_cast<std::size_t>(Half)];
  }
  bool InputActive(int32_t Channel) const;
  bool OutputActive(int32_t Channel) const;
  int32_t Inputs() const { return static_cast<int32_t>(FInputs.size() / 2); }
  int32_t Outputs() const { return static_cast<int32_t>(FOutputs.size() / 2); }
  void ZeroAll();

  // Audio thread: hands half Index to the host, through bufferSwitchTimeInfo
  // when the host takes time info, otherwise bufferSwitch.
  void Deliver(int Index, int64_t SamplePosition, int64_t SystemTimeNanoseconds, double SampleRate);

private:
  int32_t FBufferSize = 0;
  std::vector<float> FMemory;
  std::vector<float*> FInputs, FOutputs; // [channel * 2 + half]
  ASIOCallbacks* FCallbacks = nullptr;
  bool FUseTimeInfo = false;
  ASIOTime FTime{};
};

// Lets the audio thread into the host only while the gate is open, and lets
// the window thread close it and wait until the audio thread is out. A
// sequentially consistent flag pair: either the audio thread sees the gate
// closed, or Close sees it inside and waits.
class TCallbackGate {
public:
  // Window thread.
  void Open() { FOpen.store(true, std::memory_order_seq_cst); }
  // Window thread: returns once no delivery is in progress. From the audio
  // thread itself (a handler that should not stop the device) it only
  // closes.
  void Close();
  bool IsOpen() const { return FOpen.load(std::memory_order_acquire); }
  // True on the audio thread while it delivers (a handler calling back).
  static bool InDelivery();

  // Audio thread: true when the caller may deliver; call Leave afterwards
  // in either case.
  bool Enter();
  void Leave();

private:
  std::atomic<bool> FOpen{false};
  std::atomic<bool> FInside{false};
};
