#pragma once
// The spectrum behind the "Magnitude" view buttons: each channel of the time
// container, zero-padded to the next power of two N, transformed by FFT into
// the channel of the same index of the frequency container (FFTSize N),
// with its magnitude in dB. The frequency container gets as many channels
// as the time container (new ones in their time channel's colour; it keeps
// at least one). ScaleByLength divides by N first (the noise floor is
// scaled, the impulse response is not).
//
// Window thread. The time container may be growing on the audio thread
// meanwhile (its storage is reserved, so nothing moves): the spectrum is of
// the samples it held when the call began.
#include "fft/FFTRealSD.h"
#include "signal/Domain.h"

void ComputeMagnitudeSpectrum(TFFTRealSD& FFT, const TTimeDomain& Time, TFrequencyDomain& Frequency,
                              bool ScaleByLength);
