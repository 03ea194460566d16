// The buffer handler must not allocate in steady state: count every heap
// allocation made while it runs.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "app/MeasurementEngine.h"
#include "signal/Generators.h"

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

TEST(MeasurementEngineRealtime, BufferCallsDoNotAllocate) {
  for (int32_t maxLength : {0, 3}) {
    TTimeDomain sweep, recording, noise;
    for (TTimeDomain* d : {&sweep, &recording, &noise}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    sweep.SetMaximumTime(16384);
    GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    TLoopbackTestHost host(128, 44100, 64, 64, 128);
    host.Source = [](int64_t t) { return t % 7 == 0 ? 1e-4f : 0.0f; };
    TRecordingView view;
    TRecordingFinish finish(view);
    TMeasurementEngine engine(host, sweep, recording, noise);
    engine.SetView(&view);
    engine.SetFinishStep(&finish);
    engine.Settings().SENoiseFloor = 1;
    engine.Settings().SEReps = 3;
    engine.Settings().SEMaxLength = maxLength;
    engine.StartMeasurement();

    long calls = 0;
    while (engine.Busy() && calls < 100000) {
      if (host.Active()) {
        gCounting = true;
        host.Call(engine); // the test host itself allocates nothing per call
        gCounting = false;
        ++calls;
      }
      engine.Poll();
      if (view.Armed && host.Active()) engine.StopTimer();
    }
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.Repetition(), 3);
    EXPECT_GT(calls, 1000);
    EXPECT_EQ(gAllocations.load(), 0) << "max length " << maxLength;
    gAllocations = 0;
  }
}
