#pragma once
// The spectrum behind the "Magnitude" view buttons: the time container's
// channel 0, zero-padded to the next power of two N, transformed into
// channel 0 of the frequency container (FFTSize N), with its magnitude in
// dB. ScaleByLength divides by N first (the noise floor is scaled, the
// impulse response is not). Window thread.
//
// The spectrum transform is being built alongside the window; until it is
// in, this throws and leaves both containers as they were.
#include "signal/Domain.h"

void ComputeMagnitudeSpectrum(const TTimeDomain& Time, TFrequencyDomain& Frequency,
                              bool ScaleByLength);
