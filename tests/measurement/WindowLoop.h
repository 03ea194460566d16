#pragma once
// Plays the window thread for a measurement on a real host: polls the engine
// and the host's driver requests, and fires the stop timer about 10 ms after
// the engine armed it. The driver's own thread delivers the buffers.
#include <chrono>
#include <thread>

#include "asio/AsioHost.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"

// Returns false if the measurement had not ended after Budget (a safety net
// against a hang, not a speed check).
inline bool RunWindowLoop(TMeasurementEngine& Engine, TASIOHost& Host, TRecordingView& View,
                          std::chrono::seconds Budget = std::chrono::seconds(120)) {
  using clock = std::chrono::steady_clock;
  const auto giveUp = clock::now() + Budget;
  int armedSeen = View.Armed;
  std::optional<clock::time_point> stopAt;
  while (Engine.Busy()) {
    if (clock::now() > giveUp) {
      Engine.StopTimer();
      Engine.Poll();
      return false;
    }
    Engine.Poll();
    Host.ServiceDriverRequests();
    if (View.Armed != armedSeen) {
      armedSeen = View.Armed;
      stopAt = clock::now() + std::chrono::milliseconds(10);
    }
    if (stopAt && clock::now() >= *stopAt) {
      stopAt.reset();
      Engine.StopTimer();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
