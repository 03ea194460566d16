#pragma once
// Reads the excitation from an audio file: the first channel of every frame,
// as floats in -1 ... +1; the file's sample rate is ignored. Throws with the
// reader's message when the file cannot be read.
//
// The WAV reader is being built alongside the window; until it is in, this
// throws for every file, so a chosen file is reported and the excitation
// stays as it was.
#include <string>

#include "signal/SampleArrays.h"

TSingleArray ReadExcitationFile(const std::string& FileName);
