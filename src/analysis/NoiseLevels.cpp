#include "analysis/NoiseLevels.h"

#include <cmath>
#include <stdexcept>

#include "analysis/BandFilter.h"
#include "analysis/OctaveBands.h"
#include "fft/FFTRealDouble.h"

namespace {
// The pole frequencies of IEC 61672-1, Annex E.
constexpr double kF1 = 20.598997, kF4 = 12194.217, kF2 = 107.65265, kF3 = 737.86223;

double AGain(double Hz) {
  const double f2 = Hz * Hz;
  return kF4 * kF4 * f2 * f2 /
         ((f2 + kF1 * kF1) * std::sqrt((f2 + kF2 * kF2) * (f2 + kF3 * kF3)) * (f2 + kF4 * kF4));
}

// "31.5" is 31.5 Hz, "2k" 2000 Hz.
double NominalHz(const std::string& Label) {
  return std::stod(Label) * (Label.back() == 'k' ? 1000 : 1);
}

// dB re a full-scale sine (mean square 1/2).
double Level(double MeanSquare) {
  return 10 * std::log10(MeanSquare / 0.5);
}
} // namespace

double AWeightingDB(double Hz) {
  return 20 * std::log10(AGain(Hz) / AGain(1000));
}

TNoiseLevels NoiseLevelsOf(std::span<const float> Noise, double Rate, double ReferenceDB) {
  double energy = 0;
  for (const float v : Noise)
    energy += double{v} * v;
  if (Noise.empty() || !(energy > 0))
    throw std::invalid_argument("The noise recording is empty or silent: it has no level.");
  const double samples = static_cast<double>(Noise.size());

  TNoiseLevels levels;
  // The A-weighted energy by Parseval on the padded transform.
  int32_t n = 1;
  while (static_cast<std::size_t>(n) < Noise.size())
    n *= 2;
  TFFTRealDouble fft(n);
  TDoubleArray x(n, 0.0), F(n);
  std::copy(Noise.begin(), Noise.end(), x.begin());
  fft.ForwardTransform(F, x);
  const int32_t half = n / 2;
  const double a1000 = AGain(1000);
  double weighted = 0;
  for (int32_t k = 1; k <= half; ++k) {
    const double im = k < half ? F[half + k] : 0.0;
    const double g = AGain(k * Rate / n) / a1000;
    weighted += (k < half ? 2.0 : 1.0) * (F[k] * F[k] + im * im) * g * g;
  }
  levels.LAeqDB = Level(weighted / n / samples) + ReferenceDB;

  std::vector<double> filtered(Noise.size());
  for (const TOctaveBand& band : NominalBands(TBandSet::bsOctave)) {
    TOctaveLeq leq{NominalHz(band.Label), band.Label, std::nullopt};
    if (const std::optional<TBandFilter> filter = TBandFilter::Design(band, Rate)) {
      filter->FilterReversed(Noise, filtered);
      double sum = 0;
      for (const double v : filtered)
        sum += v * v;
      leq.LeqDB = Level(sum / samples) + ReferenceDB;
    }
    levels.Octaves.push_back(leq);
  }
  return levels;
}
