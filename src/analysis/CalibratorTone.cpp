#include "analysis/CalibratorTone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "fft/FFTRealDouble.h"
#include "signal/NumberFormat.h"

namespace {
std::string Fixed(double Value, int Decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  return text;
}
std::string Db(double Value, int Decimals = 1) {
  return Fixed(Value, Decimals) + " dB";
}

// The strongest frequency of Recording: the Hann-windowed spectrum's peak,
// interpolated on a parabola through the log magnitudes around it.
double PeakFrequency(std::span<const float> Recording, double Rate) {
  int32_t n = 1;
  while (static_cast<std::size_t>(n) < Recording.size())
    n *= 2;
  TFFTRealDouble fft(n);
  TDoubleArray x(n, 0.0), F(n);
  const std::size_t m = Recording.size();
  for (std::size_t i = 0; i < m; ++i)
    x[i] = Recording[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / m));
  fft.ForwardTransform(F, x);
  const int32_t half = n / 2;
  const auto power = [&](int32_t k) {
    const double im = k > 0 && k < half ? F[half + k] : 0.0;
    return F[k] * F[k] + im * im;
  };
  int32_t peak = 1;
  for (int32_t k = 1; k < half; ++k)
    if (power(k) > power(peak)) peak = k;
  double offset = 0;
  if (peak > 1 && peak < half - 1) {
    const double a = std::log(power(peak - 1) + 1e-300), b = std::log(power(peak) + 1e-300),
                 c = std::log(power(peak + 1) + 1e-300);
    const double curvature = a - 2 * b + c;
    if (curvature < 0) offset = 0.5 * (a - c) / curvature;
  }
  return (peak + offset) * Rate / n;
}

struct TBlockFit {
  double Amplitude = 0;
  double Residual = 0, Total = 0; // energies
};

// The least-squares sine of Hz over Block.
TBlockFit FitSine(std::span<const float> Block, double Hz, double Rate, std::size_t Start) {
  const double w = 2 * std::numbers::pi * Hz / Rate;
  double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0, xx = 0;
  for (std::size_t i = 0; i < Block.size(); ++i) {
    const double t = w * static_cast<double>(Start + i);
    const double c = std::cos(t), s = std::sin(t), x = Block[i];
    cc += c * c, ss += s * s, cs += c * s, xc += x * c, xs += x * s, xx += x * x;
  }
  const double det = cc * ss - cs * cs;
  TBlockFit fit;
  fit.Total = xx;
  if (!(det > 0)) return fit;
  const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
  fit.Amplitude = std::hypot(a, b);
  fit.Residual = std::max(0.0, xx - (a * xc + b * xs));
  return fit;
}
} // namespace

TCalibratorReading ReadCalibratorTone(std::span<const float> Recording, double Rate) {
  TCalibratorReading reading;
  const auto block = static_cast<std::size_t>(std::lround(kCalibratorBlockSeconds * Rate));
  if (Recording.size() < 2 * block || block < 16) {
    reading.Problem = "The recording is too short to judge a calibrator: record at least " +
                      FloatToStrGeneral(2 * kCalibratorBlockSeconds, 3) + " s.";
    return reading;
  }
  double energy = 0;
  for (const float v : Recording)
    energy += double{v} * v;
  if (!(energy > 0)) {
    reading.Problem = "The input is silent: put the calibrator on the microphone, switch it on, "
                      "and check the input channel.";
    return reading;
  }
  reading.FrequencyHz = PeakFrequency(Recording, Rate);
  double lowest = 1e300, highest = 0, residual = 0, total = 0, amplitudes = 0;
  const std::size_t blocks = Recording.size() / block;
  for (std::size_t b = 0; b < blocks; ++b) {
    const TBlockFit fit =
        FitSine(Recording.subspan(b * block, block), reading.FrequencyHz, Rate, b * block);
    lowest = std::min(lowest, fit.Amplitude);
    highest = std::max(highest, fit.Amplitude);
    amplitudes += fit.Amplitude * fit.Amplitude;
    residual += fit.Residual;
    total += fit.Total;
  }
  const double amplitude = std::sqrt(amplitudes / static_cast<double>(blocks));
  reading.LevelDBFS = amplitude > 0 ? 20 * std::log10(amplitude) : -400;
  reading.SteadinessDB = lowest > 0 ? 20 * std::log10(highest / lowest) : 400;
  reading.PurityDB = residual > 0 ? 10 * std::log10((total - residual) / residual) : 400;

  const std::string found = "found " + Fixed(reading.FrequencyHz, 1) + " Hz at " +
                            Db(reading.LevelDBFS, 2) + "FS peak, steady within " +
                            Db(reading.SteadinessDB, 2) + ", the rest " + Db(reading.PurityDB) +
                            " below it";
  if (reading.LevelDBFS < kCalibratorQuietestDBFS)
    reading.Problem = "No tone is heard: the strongest, at " + Fixed(reading.FrequencyHz, 1) +
                      " Hz, peaks at " + Db(reading.LevelDBFS, 1) + "FS, below " +
                      Db(kCalibratorQuietestDBFS, 0) +
                      "FS; put the calibrator on the microphone, switch it on, and check the "
                      "input channel.";
  else if (std::abs(reading.FrequencyHz / kCalibratorFrequencyHz - 1) >
           kCalibratorFrequencyTolerance)
    reading.Problem = "The strongest tone is not near 1 kHz (" + found +
                      "): a calibrator plays 1 kHz; check that it is on and nothing else "
                      "sounds.";
  else if (reading.PurityDB < kCalibratorLeastPurityDB)
    reading.Problem = "The tone is not alone: harmonics, other sounds or noise are within " +
                      Db(kCalibratorLeastPurityDB, 0) + " of it (" + found +
                      "); seat the calibrator firmly, quieten the room, or lower the input "
                      "gain if the input clips.";
  else if (reading.SteadinessDB > kCalibratorSteadinessDB)
    reading.Problem = "The level is not steady: it varies by more than " +
                      Db(kCalibratorSteadinessDB) + " (" + found +
                      "); hold the calibrator still on the microphone and record again.";
  return reading;
}
