#pragma once
// Sample positions and counts. One signed 64-bit type throughout: positions
// may go negative (a latency pre-roll starts before sample 0), differences
// of positions must not wrap, and a recording past 2^31 samples (13 hours at
// 44.1 kHz, 6 at 96 kHz) must not overflow in any layer it passes through.
#include <cstdint>

using TFrame = int64_t;
