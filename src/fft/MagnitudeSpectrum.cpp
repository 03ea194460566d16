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
  TFrequencyDomainChannels& spectra = Frequency.Channels();
  while (spectra.Count() > Time.Channels().Count())
    spectra.Delete(spectra.Count() - 1);
  while (spectra.Count() < Time.Channels().Count()) {
    const TTimeDomainChannel& source = Time.Channels().Items(spectra.Count());
    TFrequencyDomainChannel& added = spectra.Add();
    added.SetColor(source.Color());
    added.SetAlpha(source.Alpha());
    added.SetDisplayName(source.DisplayName());
  }

  std::vector<float> block(n, 0.0f);
  FFT.SetFFTLength(static_cast<int32_t>(n));
  for (int32_t c = 0; c < Time.Channels().Count(); ++c) {
    const TSingleArray& samples = Time.Channels().Items(c).ChannelData;
    std::fill(block.begin(), block.end(), 0.0f);
    std::copy_n(samples.begin(), std::min(static_cast<std::size_t>(length), samples.size()),
                block.begin());
    if (ScaleByLength) FFT.RescaleByLength(block);
    TFrequencyDomainChannel& channel = spectra.Items(c);
    channel.Resize(n);
    FFT.ForwardTransform(channel.Spectrum, block);
    FFT.SpectrumToMagnitudeDB(channel.Spectrum, channel.Magnitude);
    channel.NotifyChanged();
  }
}
