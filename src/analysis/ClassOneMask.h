#pragma once
// The class 1 acceptance limits of IEC 61260-1 for a band filter's gain
// relative to its gain at the exact mid-band frequency, at the normalised
// frequencies f_m * G^(x/b). This is the tighter reading of the mask for
// third octaves (the breakpoints scaled by the bandwidth, not stretched
// towards the octave's), so a filter that passes it passes both.
#include <complex>
#include <functional>

#include "analysis/OctaveBands.h"

// True when Gain (the filter's complex response at a frequency in Hz) meets
// every limit of Band's mask at the breakpoints below Nyquist (Rate / 2).
bool MeetsClassOneMask(const TOctaveBand& Band, double Rate,
                       const std::function<std::complex<double>(double Hz)>& Gain);
