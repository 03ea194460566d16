#pragma once
// PortAudio as the drivers call it: every call that can wait on a device or
// an audio server (initialising, opening, starting, stopping, closing,
// terminating) goes through one bounded library, so that a server that froze
// or died cannot hang the program; PortAudio is not thread-safe, and the
// bounded library also keeps its calls one at a time.
//
// Threads: window thread.
#include <chrono>

#include "asio/BoundedCall.h"

TBoundedLibrary& PortAudioLibrary();

// Initialising scans every host API (ALSA cards, a JACK server).
inline constexpr std::chrono::milliseconds kPortAudioInitTimeout{5000};
// Opening and starting a stream; stopping and closing it, which a user who
// pressed Ctrl-C waits for.
inline constexpr std::chrono::milliseconds kPortAudioOpenTimeout{5000};
inline constexpr std::chrono::milliseconds kPortAudioStopTimeout{2000};
