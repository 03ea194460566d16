#pragma once
// What the measurement benchmarks share: the command line's view, silent
// but for the error it keeps, and the simulated device (its settings set
// before) opened as zezavo-cli opens it, with the window's containers, a log
// sweep of Size samples and the engine on them.
#include <memory>
#include <string>

#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

// The command line's view, silent but for the error it keeps.
using TBenchView = TSilentMeasurementView;

struct TBenchRig {
  TASIOHost Host;
  TTimeDomain Sweep, Recording, Noise, Response;
  std::unique_ptr<TAsioMeasurementHost> MeasurementHost;
  std::unique_ptr<TMeasurementEngine> Engine;

  explicit TBenchRig(TFrame Size) {
    Host.SetPreventClipping(TPreventClipping::pcDigital);
    Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
    Host.SetDriverName(kSimulatedLoopbackName);
    for (TTimeDomain* d : {&Sweep, &Recording, &Noise, &Response}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    Sweep.SetMaximumTime(Size);
    GenerateLogSweep(Sweep.Channels().Items(0), static_cast<float>(20.0 / Host.SampleRate()), 0.5f);
    MeasurementHost = std::make_unique<TAsioMeasurementHost>(Host);
    Engine = std::make_unique<TMeasurementEngine>(*MeasurementHost, Sweep, Recording, Noise);
  }
};
