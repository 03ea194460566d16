#pragma once
// Faults of a real audio device that spoil a recording: xruns (a buffer the
// device dropped or repeated because a cycle came late), the loss of the
// audio server, and a change of the device's buffer size or sample rate, or
// a reset it asked for (PipeWire changes its quantum whenever another client
// asks for one): samples before and after such a change do not join up.
// Drivers and the host count them on their own threads; whoever runs a
// measurement compares the counts before and after it (TDeviceFaultWatch).
// The counts are process-wide, so a watch needs no path to the driver that
// saw them.
//
// Threads: every function is lock-free and allocation-free, callable from
// any thread including a driver's real-time and notification threads.
#include <cstdint>

struct TDeviceFaultCounts {
  int64_t Xruns = 0;
  int64_t ServerShutdowns = 0;
  int64_t BufferSizeChanges = 0;
  int64_t RateChanges = 0;
  int64_t Resets = 0;
};

TDeviceFaultCounts DeviceFaultCounts();

// Drivers: one xrun seen.
void NoteDeviceXrun();
// Drivers: the audio server went away. Message must be a string literal (it
// is kept by address); it says what happened and what to do.
void NoteDeviceShutdown(const char* Message);
// The message of the last shutdown; empty when none happened.
const char* LastDeviceShutdownMessage();

// The host, when the driver says so: its buffer size changed (to NewSize
// samples, 0 when it did not say), its rate changed (to NewRate Hz, 0 when
// unknown), or it asks to be reset.
void NoteDeviceBufferSizeChange(int32_t NewSize);
void NoteDeviceRateChange(double NewRate);
void NoteDeviceReset();
// What the last change said; 0 when it said nothing.
int32_t LastDeviceBufferSize();
double LastDeviceRate();
