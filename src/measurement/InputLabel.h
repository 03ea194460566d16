#pragma once
// How every message names an input: the driver's index, as the command
// line's options take it, and the driver's name, as the device dialog lists
// it: "2 (Loopback In 3)"; the index alone when the name is unknown.
#include <cstdint>
#include <string>
#include <vector>

std::string InputLabel(int32_t Input, const std::string& Name);
// The name from Names, by the driver's input index.
std::string InputLabel(int32_t Input, const std::vector<std::string>& Names);
