#pragma once
// What spoiled a measurement's recording on a real audio device: the xruns,
// server losses, buffer-size and rate changes and resets that the drivers and
// the host counted (asio/DeviceFaults.h) while it ran.
#include <cstdint>
#include <string>

#include "asio/DeviceFaults.h"

// Watches one measurement. Window thread: Start before activating the host,
// Spoiled and Problem while it runs or after it has stopped.
class TDeviceFaultWatch {
public:
  // BufferSize: the one the measurement started with, for the message.
  void Start(int32_t BufferSize = 0) {
    FStart = DeviceFaultCounts();
    FBufferSize = BufferSize;
  }
  // Xruns since Start.
  int64_t Xruns() const { return DeviceFaultCounts().Xruns - FStart.Xruns; }
  bool ServerLost() const { return DeviceFaultCounts().ServerShutdowns != FStart.ServerShutdowns; }
  bool BufferSizeChanged() const {
    return DeviceFaultCounts().BufferSizeChanges != FStart.BufferSizeChanges;
  }
  bool RateChanged() const { return DeviceFaultCounts().RateChanges != FStart.RateChanges; }
  bool Reset() const { return DeviceFaultCounts().Resets != FStart.Resets; }
  bool Spoiled() const {
    return Xruns() != 0 || ServerLost() || BufferSizeChanged() || RateChanged() || Reset();
  }
  // Empty when nothing happened; otherwise what spoiled the recording and
  // what to do about it.
  std::string Problem() const;

private:
  TDeviceFaultCounts FStart;
  int32_t FBufferSize = 0;
};
