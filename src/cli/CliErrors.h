#pragma once
// The two kinds of failure the command line reports. Any other exception
// that reaches main is a measurement, device or file error, exit code 1, with
// its own message.
#include <stdexcept>

// The arguments make no sense together: exit code 2, with a short usage text.
class EUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failure the command found itself (a missing file, a channel the device
// lacks): exit code 1. The message says what went wrong and what to do.
class ECommandError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The result is saved, but the quality gate warned and --strict was given:
// exit code 3.
class EStrictWarnings : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
