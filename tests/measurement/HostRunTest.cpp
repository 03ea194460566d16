// A run of a handler of its own on the host leaves the host as it found
// it, whatever ends the run: inactive, with its own handler back.
#include "measurement/HostRun.h"

#include <atomic>

#include <gtest/gtest.h>

#include "asio/drivers/SimulatedLoopback.h"

TEST(HostRun, EveryEndRestoresTheHostsHandler) {
  TASIOHost host;
  host.SetDriverName(kSimulatedLoopbackName);
  ASSERT_TRUE(host.BuffersCreated());
  std::atomic<int> own{0};
  host.OnBufferSwitch = [&own](TASIOHost*, TArrayOfSingleArray&, TArrayOfSingleArray&) { ++own; };
  const struct {
    const char* Name;
    int Buffers;  // the run is done after this many; 0: never
    bool Stop;    // Stop says so at once
    bool Stopped; // as the run reports it
  } cases[] = {{"done after 4 buffers", 4, false, false},
               {"stopped", 0, true, true},
               {"out of time", 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::atomic<int> buffers{0};
    const THostRun run = RunOnHost(
        host, [&buffers](TASIOHost*, TArrayOfSingleArray&, TArrayOfSingleArray&) { ++buffers; },
        [&] { return c.Buffers > 0 && buffers.load() >= c.Buffers; },
        std::chrono::milliseconds(c.Buffers > 0 ? 10000 : 50), [&] { return c.Stop; });
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.Stopped, c.Stopped);
    EXPECT_EQ(run.Fault, "");
    EXPECT_EQ(run.Xruns, 0);
    if (c.Buffers > 0) {
      EXPECT_GE(buffers.load(), c.Buffers);
    }
    EXPECT_FALSE(host.Active());
    const int before = own.load();
    TArrayOfSingleArray in, out;
    host.OnBufferSwitch(&host, in, out);
    EXPECT_EQ(own.load(), before + 1);
  }
  EXPECT_EQ(own.load(), 3); // the host's handler never ran during a run
}
