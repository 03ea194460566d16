#pragma once
// One run of a buffer handler of its own on the driver host, as the steady
// tone and the round-trip latency measurement make it: the host's handler
// is set aside, the handler installed and the host activated, the run waited
// for, then the host deactivated and its handler restored, whatever the run
// came to. The window thread (or the command line's main thread); Handler
// runs on the audio thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "asio/AsioHost.h"

// What a run came to.
struct THostRun {
  bool Started = false; // the host became active
  bool Stopped = false; // Stop said so before the run was done
  // The device's fault while the run lasted (DeviceFaultWatch.h); empty
  // when there was none.
  std::string Fault;
  int64_t Xruns = 0; // among the faults
};

inline constexpr const char* kNoDeviceReady =
    "No audio device is ready: select a driver in the device settings.";
inline constexpr const char* kDeviceDidNotStart =
    "The audio device did not start: check the device settings.";

// Runs Handler on Host until Done (polled every 5 ms) or Stop (when given)
// says so, or Timeout from the start has passed. Host's buffers must be
// created.
THostRun RunOnHost(TASIOHost& Host, const TBufferSwitchEvent& Handler,
                   const std::function<bool()>& Done, std::chrono::steady_clock::duration Timeout,
                   const std::function<bool()>& Stop = {});

// RunOnHost for a Player that plays and records on the host's channels:
// Player.BufferSwitch(In, Out, InputChannel, OutputChannel, BufferSize) on
// the audio thread, until Player.Done().
template <typename TPlayer>
THostRun RunPlayerOnHost(TASIOHost& Host, TPlayer& Player,
                         std::chrono::steady_clock::duration Timeout,
                         const std::function<bool()>& Stop = {}) {
  return RunOnHost(
      Host,
      [&Player](TASIOHost* Sender, TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
        Player.BufferSwitch(In, Out, Sender->InputChannelOffset(), Sender->OutputChannelOffset(),
                            Sender->BufferSize());
      },
      [&Player] { return Player.Done(); }, Timeout, Stop);
}
