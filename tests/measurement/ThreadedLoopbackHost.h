#pragma once
// A host with its own audio thread, as a driver would have: while active it
// calls OnBufferSwitch one buffer after the other, as fast as it can, and
// feeds every output back into the input OutputLatency samples later.
// SetActive(false) returns only once no call is in progress.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "measurement/MeasurementHost.h"
#include "signal/SampleArrays.h"

class TThreadedLoopbackHost : public IMeasurementHost {
public:
  using TBufferSwitch = std::function<void(TArrayOfSingleArray& In, TArrayOfSingleArray& Out)>;

  TThreadedLoopbackHost(int32_t BufferSize, double SampleRate, int32_t OutputLatency)
      : FBufferSize(BufferSize), FSampleRate(SampleRate), FLatency(OutputLatency),
        FRing(static_cast<std::size_t>(OutputLatency + BufferSize), 0.0f),
        FIn(1, TSingleArray(static_cast<std::size_t>(BufferSize))),
        FOut(1, TSingleArray(static_cast<std::size_t>(BufferSize))), FThread([this] { Run(); }) {}

  ~TThreadedLoopbackHost() override {
    {
      std::lock_guard lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
  }

  // Set before the host is first activated.
  TBufferSwitch OnBufferSwitch;

  int32_t BufferSize() const override { return FBufferSize; }
  double SampleRate() const override { return FSampleRate; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return 0; }
  int32_t OutputLatency() const override { return FLatency; }
  bool Active() const override { return FActive.load(); }
  void SetActive(bool Value) override {
    // The audio thread does not start another call while a request waits.
    FRequests.fetch_add(1);
    {
      std::lock_guard lock(FMutex); // waits for a call in progress
      FActive.store(Value);
      FRequests.fetch_sub(1);
    }
    FWake.notify_all();
  }

  int64_t Calls() const { return FCalls.load(); }

private:
  void Run() {
    std::unique_lock lock(FMutex);
    while (true) {
      FWake.wait(lock, [this] { return FQuit || (FActive.load() && FRequests.load() == 0); });
      if (FQuit) return;
      Call();
      // Let the window thread in between calls.
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
    }
  }

  void Call() {
    const auto ring = static_cast<int64_t>(FRing.size());
    for (int32_t j = 0; j < FBufferSize; ++j) {
      const int64_t t = FTime + j;
      FIn[0][j] = t >= FLatency ? FRing[static_cast<std::size_t>((t - FLatency) % ring)] : 0.0f;
      FOut[0][j] = 0.0f;
    }
    if (OnBufferSwitch) OnBufferSwitch(FIn, FOut);
    for (int32_t j = 0; j < FBufferSize; ++j)
      FRing[static_cast<std::size_t>((FTime + j) % ring)] = FOut[0][j];
    FTime += FBufferSize;
    FCalls.fetch_add(1);
  }

  const int32_t FBufferSize;
  const double FSampleRate;
  const int32_t FLatency;
  std::vector<float> FRing;
  TArrayOfSingleArray FIn, FOut;
  int64_t FTime = 0;
  std::atomic<int64_t> FCalls{0};
  std::atomic<bool> FActive{false};
  std::atomic<int> FRequests{0};
  bool FQuit = false;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::thread FThread;
};
