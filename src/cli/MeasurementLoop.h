#pragma once
// The window thread's part of a measurement, played by the command line's
// main thread.
#include <atomic>
#include <cstdint>

#include "asio/AsioHost.h"
#include "measurement/MeasurementEngine.h"

// Runs a measurement that StartMeasurement has started until the engine is
// idle: polls the engine every few milliseconds (Poll also runs the finish
// step and stops the host) and services the host's deferred driver requests.
// Buffers counts the host's buffer calls (the audio thread increments it).
//
// Throws ECommandError, with the host stopped, when Ctrl-C or a termination
// request arrives, or when the active device delivers no buffer for
// 10 seconds. Main thread.
void RunMeasurementLoop(TMeasurementEngine& Engine, TASIOHost& Host,
                        const std::atomic<int64_t>& Buffers);
