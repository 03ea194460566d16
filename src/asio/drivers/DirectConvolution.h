#pragma once
// The direct (time-domain) convolution of a short room, which the loop uses
// for rooms too short to gain from transforms; a single tap stays exact.
// Allocates nothing, takes no lock; any thread.
#include "signal/Frames.h"

// In[j] += sum over k < Taps of Room[k] * Window[Taps - 1 - k + j] for
// j < Count, the terms added in the order of k; Window holds
// Taps - 1 + Count samples.
void AddDirectConvolution(float* In, const float* Window, const float* Room, TFrame Taps,
                          TFrame Count);
