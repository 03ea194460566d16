#pragma once
// Opens a client on the server the JACK settings name, never starting a
// server: without one it fails at once, quietly. Window thread.
#include <jack/jack.h>

#include <string>

// Null on failure, with Error saying what went wrong and what to do.
jack_client_t* OpenJackClient(const std::string& ServerName, const std::string& ClientName,
                              std::string& Error);
