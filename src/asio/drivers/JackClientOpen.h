#pragma once
// Opens a client on the server the JACK settings name, never starting a
// server: without one it fails at once, quietly. Every call that waits for
// the server (opening, registering, activating, connecting, closing) runs
// through one bounded library, so that a server frozen by SIGSTOP cannot
// hang the program. Window thread.
#include <jack/jack.h>

#include <chrono>
#include <string>

#include "asio/BoundedCall.h"

TBoundedLibrary& JackLibrary();

// Opening a client with its ports and connections (the connections alone
// may take up to two seconds to settle); listing the ports; closing.
inline constexpr std::chrono::milliseconds kJackOpenTimeout{6000};
inline constexpr std::chrono::milliseconds kJackListTimeout{3000};
inline constexpr std::chrono::milliseconds kJackCloseTimeout{2000};

// Null on failure, with Error saying what went wrong and what to do. Call
// it inside a bounded call of JackLibrary.
jack_client_t* OpenJackClient(const std::string& ServerName, const std::string& ClientName,
                              std::string& Error);

// What a bounded JACK call that did not return says: what was being done,
// and what to do.
std::string JackNoAnswer(std::chrono::milliseconds Timeout, const std::string& Doing);
