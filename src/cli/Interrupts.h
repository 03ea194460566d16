#pragma once
// Ctrl-C (SIGINT), termination requests (SIGTERM), a terminal that closed
// (SIGHUP) and an output pipe whose reader went (SIGPIPE). Outside a measurement
// they end the program at once, as by default. While an interrupt scope
// lives (the measurement's loop), the first one only asks the loop to stop
// the device cleanly, and the program must then end within a few seconds:
// if it has not, because a driver call hangs, it ends anyway, with a
// message and exit code 1. A second request ends it at once.
//
// Threads: main thread; the flag may be read from any thread.

// True once one of them arrived inside a scope.
bool Interrupted();

class TInterruptScope {
public:
  TInterruptScope();
  ~TInterruptScope();
  TInterruptScope(const TInterruptScope&) = delete;
  TInterruptScope& operator=(const TInterruptScope&) = delete;
};
