#pragma once
// The spectrum behind the "Magnitude" view buttons: the time container's
// channel 0, zero-padded to the next power of two N, transformed by FFT into
// channel 0 of the frequency container (FFTSize N), with its magnitude in
// dB. ScaleByLength divides by N first (the noise floor is scaled, the
// impulse response is not).
//
// Window thread. The time container may be growing on the audio thread
// meanwhile (its storage is reserved, so nothing moves): the spectrum is of
// the samples it held when the call began.
#include "fft/FFTRealSD.h"
#include "signal/Domain.h"

void ComputeMagnitudeSpectrum(TFFTRealSD& FFT, const TTimeDomain& Time, TFrequencyDomain& Frequency,
                              bool ScaleByLength);
