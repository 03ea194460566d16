#include "cli/MeasurementLoop.h"

#include <chrono>
#include <thread>

#include "cli/CliErrors.h"
#include "cli/Interrupts.h"

namespace {
// The window polls at about 30 Hz; polling faster only ends a fast
// simulated measurement sooner.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
} // namespace

void RunMeasurementLoop(TMeasurementEngine& Engine, TASIOHost& Host) {
  const TInterruptScope scope;

  while (Engine.Busy()) {
    Engine.Poll();
    Host.ServiceDriverRequests();

    // Once the last repetition has ended, the result is on its way: let the
    // finish step complete.
    if (Interrupted() && !Engine.Finishing()) {
      Host.SetActive(false);
      throw ECommandError("Interrupted: the measurement was stopped and nothing was saved.");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}
