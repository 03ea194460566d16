// The JACK and PortAudio callbacks must neither allocate nor lock: a whole
// engine measurement through each driver over a private JACK server, every
// heap allocation and every mutex lock made on the audio thread counted
// while it runs. Its own process, for the replaced operator new and the
// interposed pthread_mutex_lock.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

#include "JackTestServer.h"
#include "MeasureThroughHost.h"
#include "asio/AsioHost.h"
#include "asio/drivers/JackDriver.h"
#include "asio/drivers/JackSettings.h"
#include "measurement/AsioMeasurementHost.h"

namespace {
// The thread whose calls count; set from inside the buffer callback.
std::atomic<std::thread::id> gAudioThread{};
std::atomic<long> gLocks{0};

bool OnAudioThread() {
  return std::this_thread::get_id() == gAudioThread.load(std::memory_order_relaxed);
}

using TLock = int (*)(pthread_mutex_t*);
TLock RealLock() {
  static const auto real = reinterpret_cast<TLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return real;
}
const TLock gResolvedAtStart = RealLock();
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* Mutex) {
  if (OnAudioThread()) gLocks.fetch_add(1, std::memory_order_relaxed);
  return RealLock()(Mutex);
}

bool ShouldCountAllocation() {
  return OnAudioThread();
}

namespace {
// One with the dummy backend's two channels, one with eight.
TJackTestServer& Server(int32_t Channels) {
  static TJackTestServer two(256, "realtime");
  static TJackTestServer eight(256, "realtime8", 8);
  return Channels == 8 ? eight : two;
}

struct TCase {
  const char* Title;
  const char* Driver;
  bool Misbehave;   // the handler allocates and locks once: the counters must see it
  int32_t Channels; // of the server; every input the driver offers is recorded
};
void PrintTo(const TCase& Case, std::ostream* Out) {
  *Out << Case.Title;
}

struct TCounts {
  long Allocations = 0, Locks = 0, Calls = 0;
  int32_t Recorded = 0; // channels
};

TCounts Measure(const TCase& Case) {
  TJackSettings settings;
  settings.ServerName = Server(Case.Channels).Name();
  settings.InputConnections[0] = "loopback:capture_1";
  settings.OutputConnections[0] = "loopback:playback_1";
  SetJackSettings(settings);
  setenv("JACK_DEFAULT_SERVER", Server(Case.Channels).Name().c_str(), 1);

  TASIOHost host;
  host.SetPreventClipping(TPreventClipping::pcDigital);
  host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  host.SetDriverName(Case.Driver);
  EXPECT_TRUE(host.BuffersCreated()) << Case.Driver;
  TMeasurement m(1 << 14);
  TCounts counts;
  // An xrun on a loaded machine ends a take early, with too few calls to show
  // anything: measure again, a bounded number of times, and count the clean
  // take.
  for (int take = 0; take < kTakes; ++take) {
    TTakeOnHost run(host, m, 2);
    TMeasurementEngine& engine = run.Engine;
    if (Case.Channels > 2) {
      EXPECT_GE(host.InputChannels(), Case.Channels);
      for (int32_t c = 0; c < Case.Channels; ++c)
        engine.Settings().Inputs.push_back(c);
    }
    std::atomic<long> calls{0};
    std::vector<int>* leak = nullptr;
    std::mutex mutex;
    host.OnBufferSwitch = [&](TASIOHost* Sender, TArrayOfSingleArray& In,
                              TArrayOfSingleArray& Out) {
      gAudioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
      engine.ASIOHostBufferSwitch(Sender, In, Out);
      if (Case.Misbehave && !leak) {
        leak = new std::vector<int>(3);
        std::lock_guard lock(mutex);
      }
      calls.fetch_add(1, std::memory_order_relaxed);
    };
    TDeviceFaultWatch faults;
    faults.Start();
    gAllocations = 0;
    gLocks = 0;
    engine.StartMeasurement();
    EXPECT_TRUE(RunWindowLoop(engine, host, run.View, std::chrono::seconds(60)));
    host.SetActive(false);
    counts = {gAllocations.load(), gLocks.load(), calls.load(), m.TimeDomain.Channels().Count()};
    gAudioThread.store(std::thread::id{});
    host.OnBufferSwitch = nullptr;
    delete leak;
    if (!faults.Spoiled()) break;
  }
  SetJackSettings({});
  return counts;
}
} // namespace

class RealAudioRealtime : public ::testing::TestWithParam<TCase> {};

TEST_P(RealAudioRealtime, CallbackNeitherAllocatesNorLocks) {
  ASSERT_TRUE(gResolvedAtStart);
  const TCase c = GetParam();
  ASSERT_TRUE(Server(c.Channels).Ready()) << Server(c.Channels).Log();
  const TCounts counts = Measure(c);
  EXPECT_GT(counts.Calls, 100);
  EXPECT_EQ(counts.Recorded, c.Channels > 2 ? c.Channels : 1);
  if (c.Misbehave) {
    EXPECT_GE(counts.Allocations, 1);
    EXPECT_GE(counts.Locks, 1);
  } else {
    EXPECT_EQ(counts.Allocations, 0);
    EXPECT_EQ(counts.Locks, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, RealAudioRealtime,
    ::testing::Values(TCase{"Jack", kJackDriverName, false, 2},
                      TCase{"JackEightInputs", kJackDriverName, false, 8},
                      TCase{"PortAudio", "JACK Audio Connection Kit: loopback", false, 2},
                      TCase{"JackCountersSeeAMisbehavingHandler", kJackDriverName, true, 2}),
    [](const auto& info) { return std::string(info.param.Title); });
