#include "cli/MeasurementLoop.h"

#include <chrono>
#include <thread>

#include "cli/CliErrors.h"
#include "cli/Interrupts.h"

namespace {
using TClock = std::chrono::steady_clock;

// The window polls at about 30 Hz; polling faster only ends a fast
// simulated measurement sooner.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kStallLimit = std::chrono::seconds(10);

} // namespace

void RunMeasurementLoop(TMeasurementEngine& Engine, TASIOHost& Host,
                        const std::atomic<int64_t>& Buffers) {
  const TInterruptScope scope;
  int64_t buffersSeen = Buffers.load(std::memory_order_relaxed);
  TClock::time_point lastBuffer = TClock::now();

  while (Engine.Busy()) {
    Engine.Poll();
    Host.ServiceDriverRequests();
    const TClock::time_point now = TClock::now();

    // Once the last repetition has ended, the result is on its way: let the
    // finish step complete.
    if (Interrupted() && !Engine.Finishing()) {
      Host.SetActive(false);
      throw ECommandError("Interrupted: the measurement was stopped and nothing was saved.");
    }
    const int64_t buffers = Buffers.load(std::memory_order_relaxed);
    if (buffers != buffersSeen || !Host.Active()) {
      buffersSeen = buffers;
      lastBuffer = now;
    } else if (now - lastBuffer > kStallLimit) {
      Host.SetActive(false);
      throw ECommandError("The audio device stopped delivering audio (no buffer for 10 s): "
                          "check that it is running and try again.");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}
