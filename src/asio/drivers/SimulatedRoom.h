#pragma once
// The built-in room of the simulated device: a direct sound after a short
// flight time, four early reflections and a diffuse tail that decays by
// 60 dB in 0.25 s, 0.3 s long in all. The same for a given rate on every run.
#include "signal/SampleArrays.h"

TSingleArray SyntheticRoom(double SampleRate);
