#pragma once
// Reading a measurement with harmonics: the result file and its harmonic
// files beside it (measurement/HarmonicFiles.h), as "distortion" and "plot
// --view distortion" take them. Main thread.
#include <string>

#include "analysis/HarmonicSeparation.h"

// The result and every harmonic file after it, H2 on, up to the first gap,
// each read through the one opener as the measurement reads them, a file
// cut short warned of on stderr. Throws ECommandError for a file that
// cannot be read, holds no samples or only silence, harmonic files at
// another rate, or none at all.
THarmonicResponses ReadHarmonicResponses(const std::string& Result);
