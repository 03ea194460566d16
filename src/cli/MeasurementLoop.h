#pragma once
// The window thread's part of a measurement, played by the command line's
// main thread.
#include <atomic>
#include <cstdint>
#include <functional>

#include "asio/AsioHost.h"
#include "measurement/MeasurementRun.h"

// Runs a measurement that Start has started until it is over: polls the run
// every few milliseconds (Poll also runs the finish
// step, stops the host, and ends a measurement whose device stalled) and
// services the host's deferred driver requests.
//
// OnTime, when set, hears before each poll the seconds since the start and the
// seconds the take is expected to last (the noise phase and each
// repetition's excitation with the latency; the decays come on top).
//
// Throws ECommandError, with the host stopped, when Ctrl-C or a termination
// request arrives. Main thread.
void RunMeasurementLoop(TMeasurementRun& Run, TASIOHost& Host,
                        const std::function<void(double Elapsed, double Expected)>& OnTime = {});
