#pragma once
// What to do about the core's fixed messages that do not say it themselves,
// in the command line's terms.
#include <string>

// A line to print after Message, naming the file Message names; empty when
// there is nothing to add.
std::string HintFor(const std::string& Message);
