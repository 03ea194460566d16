#include "fft/MagnitudeSpectrum.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

void ComputeMagnitudeSpectrum(TFFTRealSD& FFT, const TTimeDomain& Time, TFrequencyDomain& Frequency,
                              bool ScaleByLength) {
  const TFrame length = Time.MaximumTime();
  constexpr TFrame kLongest = TFrame{1} << 30;
  if (length > kLongest)
    throw std::runtime_error("The signal is too long for a spectrum: " + std::to_string(length) +
                             " samples, at most " + std::to_string(kLongest) + ".");
  uint32_t n = 1;
  while (n < length)
    n *= 2;
  Frequency.SetFFTSize(n);
  if (Frequency.Channels().Count() == 0 || Time.Channels().Count() == 0) return;

  std::vector<float> block(n, 0.0f);
  const TSingleArray& samples = Time.Channels().Items(0).ChannelData;
  std::copy_n(samples.begin(), std::min(static_cast<std::size_t>(length), samples.size()),
              block.begin());
  FFT.SetFFTLength(static_cast<int32_t>(n));
  if (ScaleByLength) FFT.RescaleByLength(block);
  TFrequencyDomainChannel& channel = Frequency.Channels().Items(0);
  channel.Resize(n);
  FFT.ForwardTransform(channel.Spectrum, block);
  FFT.SpectrumToMagnitudeDB(channel.Spectrum, channel.Magnitude);
  channel.NotifyChart();
}
