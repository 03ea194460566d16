#pragma once
// Where an impulse response starts (ISO 3382-1): the last sample before the
// squared response first comes within 20 dB of its peak. Found once on the
// broadband response; every band counts its times from it.
#include <span>

#include "signal/Frames.h"

// The onset of Response; 0 when the response starts within 20 dB of its
// peak at its first sample, or is silent (all zeros) or empty.
TFrame ImpulseOnset(std::span<const float> Response);
