#pragma once
// How much memory a command may take for its working buffers: half of what
// the system has available (MemAvailable: other programs keep theirs) or
// three quarters of what the process's address-space limit (ulimit -v)
// leaves, whichever is less, so a long file is refused with the size it
// needs instead of ending in an out-of-memory kill or a bare std::bad_alloc.
#include <cstddef>
#include <string>

std::size_t AnalysisMemoryBudget();

// Bytes for a person: "840 MB", "11.2 GB".
std::string MemoryText(std::size_t Bytes);
