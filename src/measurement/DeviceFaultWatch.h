#pragma once
// What spoiled a measurement's recording on a real audio device: the xruns
// and server losses the drivers counted (asio/DeviceFaults.h) while it ran.
#include <cstdint>
#include <string>

#include "asio/DeviceFaults.h"

// Watches one measurement. Window thread: Start before activating the host,
// Spoiled and Problem after it has stopped.
class TDeviceFaultWatch {
public:
  void Start() { FStart = DeviceFaultCounts(); }
  // Xruns since Start.
  int64_t Xruns() const { return DeviceFaultCounts().Xruns - FStart.Xruns; }
  bool ServerLost() const { return DeviceFaultCounts().ServerShutdowns != FStart.ServerShutdowns; }
  bool Spoiled() const { return Xruns() != 0 || ServerLost(); }
  // Empty when nothing happened; otherwise what spoiled the recording and
  // what to do about it.
  std::string Problem() const;

private:
  TDeviceFaultCounts FStart;
};
