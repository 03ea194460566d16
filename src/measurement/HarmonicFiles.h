#pragma once
// The files of one measurement with harmonics: the result OUT.wav holds the
// linear response as ever; OUT-h2.wav ... OUT-hK.wav beside it hold harmonic
// k's time-aligned response as the separation cuts it, laid out by
// WrappedSamples (analysis/HarmonicSeparation.h: time 0 at index 0, the
// times before it wrapped to the end), each scaled by OUT.wav's one
// normalisation factor, so that levels compare across the files.
#include <string>

// "room1.wav", 3 -> "room1-h3.wav"; the folder and the extension stay.
std::string HarmonicFileName(const std::string& ResultFile, int Order);
