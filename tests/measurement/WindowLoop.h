#pragma once
// Plays the window thread for a measurement on a real host: polls the engine
// (which ends the measurement and stops the host) and the host's driver
// requests. The driver's own thread delivers the buffers.
#include <chrono>
#include <thread>

#include "asio/AsioHost.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"

// Returns false if the measurement had not ended after Budget (a safety net
// against a hang, not a speed check); the host is then stopped.
inline bool RunWindowLoop(TMeasurementEngine& Engine, TASIOHost& Host, TRecordingView& /*View*/,
                          std::chrono::seconds Budget = std::chrono::seconds(120)) {
  using clock = std::chrono::steady_clock;
  const auto giveUp = clock::now() + Budget;
  while (Engine.Busy()) {
    if (clock::now() > giveUp) {
      Host.SetActive(false);
      Engine.Poll();
      return false;
    }
    Engine.Poll();
    Host.ServiceDriverRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
