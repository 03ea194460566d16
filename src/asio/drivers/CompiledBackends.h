#pragma once
// The driver backends compiled into the program, in one table. A program
// installs it (UseCompiledAsioDriverBackends) at start-up, before it creates
// a driver host.
//
// Threads: window thread.
#include <vector>

#include "asio/AsioDriverBackends.h"

// "simulated": the simulated loopback, always available, listed first.
TAsioDriverBackend SimulatedLoopbackBackend();
// "jack": one entry; without a running server its driver's init fails.
TAsioDriverBackend JackBackend();
// "portaudio": one entry per full-duplex device, and the default pair.
TAsioDriverBackend PortAudioBackend();

std::vector<TAsioDriverBackend> CompiledAsioDriverBackends();

// SetAsioDriverBackends(CompiledAsioDriverBackends()).
void UseCompiledAsioDriverBackends();
