#pragma once
// The driver host as the engine sees it. The host knows nothing of the
// measurement; this adapter gives the engine what it needs of it.
//
// Threads: as TASIOHost's getters (either thread) and SetActive (window
// thread).
#include "asio/AsioHost.h"
#include "measurement/MeasurementHost.h"

class TAsioMeasurementHost : public IMeasurementHost {
public:
  // Host must outlive the adapter.
  explicit TAsioMeasurementHost(TASIOHost& Host) : FHost(Host) {}

  int32_t BufferSize() const override { return FHost.BufferSize(); }
  double SampleRate() const override { return FHost.SampleRate(); }
  int32_t InputChannelOffset() const override { return FHost.InputChannelOffset(); }
  int32_t OutputChannelOffset() const override { return FHost.OutputChannelOffset(); }
  int32_t InputLatency() const override { return FHost.InputLatency(); }
  int32_t OutputLatency() const override { return FHost.OutputLatency(); }
  bool Active() const override { return FHost.Active(); }
  void SetActive(bool Value) override { FHost.SetActive(Value); }

  TASIOHost& Host() const { return FHost; }

private:
  TASIOHost& FHost;
};
