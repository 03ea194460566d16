#include "cli/MeasurementLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/CliErrors.h"
#include "cli/Interrupts.h"

namespace {
// The window polls at about 30 Hz; polling faster only ends a fast
// simulated measurement sooner.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
} // namespace

void RunMeasurementLoop(TMeasurementRun& Run, TASIOHost& Host,
                        const std::function<void(double Elapsed, double Expected)>& OnTime) {
  const TInterruptScope scope;
  const auto start = std::chrono::steady_clock::now();
  const double rate = Host.SampleRate() > 0 ? Host.SampleRate() : 44100.0;
  const TMeasurementEngine& engine = Run.Engine();
  const TTakeSettings& take = Run.Request().Take;
  const double repetition = (static_cast<double>(engine.PlayedExcitation().size()) +
                             static_cast<double>(std::max<TFrame>(engine.TotalLatency(), 0))) /
                            rate;
  const double expected =
      std::max(take.NoiseFloorSeconds, 0) + std::max(take.Repetitions, 0) * repetition;

  while (Run.Busy()) {
    // The time first: what this poll shows (a take that ended before the
    // first poll shows all its progress at once) then carries it.
    if (OnTime)
      OnTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
             expected);
    Run.Poll();
    Host.ServiceDriverRequests();

    // Once the last repetition has ended, the result is on its way: let the
    // finish step complete.
    if (Interrupted() && !engine.Finishing()) {
      Host.SetActive(false);
      throw ECommandError(TCommandErrorCode::ceInterrupted,
                          "Interrupted: the measurement was stopped and nothing was saved.");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}
