#pragma once
// The two ways a frequency-response request fails. The messages say what
// went wrong and what to do; front ends show them as they are.
#include <stdexcept>

// What was asked makes no sense (a band upside down, a negative gate, a
// frequency above half the rate): the caller's settings must change.
class EResponseSettingsError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The response itself cannot be analysed (silent, not finite, too long, no
// sample inside the gate): another response or another gate is needed.
class EResponseInputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
