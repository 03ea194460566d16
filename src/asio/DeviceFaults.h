#pragma once
// Faults of a real audio device that spoil a recording: xruns (a buffer the
// device dropped or repeated because a cycle came late) and the loss of the
// audio server. Drivers count them on their own threads; whoever runs a
// measurement compares the counts before and after it (TDeviceFaultWatch). The driver callbacks
// carry no context, so these counts are process-wide, like the host's callback receiver.
//
// Threads: every function is lock-free and allocation-free, callable from
// any thread including a driver's real-time and notification threads.
#include <cstdint>

struct TDeviceFaultCounts {
  int64_t Xruns = 0;
  int64_t ServerShutdowns = 0;
};

TDeviceFaultCounts DeviceFaultCounts();

// Drivers: one xrun seen.
void NoteDeviceXrun();
// Drivers: the audio server went away. Message must be a string literal (it
// is kept by address); it says what happened and what to do.
void NoteDeviceShutdown(const char* Message);
// The message of the last shutdown; empty when none happened.
const char* LastDeviceShutdownMessage();
