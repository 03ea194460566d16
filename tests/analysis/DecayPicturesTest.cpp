// The waterfall and the spectrogram against closed forms: a decaying sine
// e^(-t/tau) sin(2 pi f0 t) falls at f0 by 20 lg(e) / tau = 8.686 / tau dB
// per second; a unit impulse is flat, at the height of the rise's weight
// where it lies; the decay span of an exponential decay is known.
//
// Slices and frames step by whole periods of the tones in whole samples, so
// each holds the same waveform scaled by the decay: the closed form then
// holds at every step, not only on average over a period.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/DecayPicture.h"
#include "analysis/SpectralDecay.h"
#include "analysis/Spectrogram.h"

namespace {
constexpr double kRate = 48000;

struct TTone {
  double Frequency, Tau; // Hz, s
};

std::vector<float> DecayingSines(const std::vector<TTone>& Tones, double LengthS) {
  std::vector<float> h(static_cast<std::size_t>(LengthS * kRate));
  for (std::size_t n = 0; n < h.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    double sum = 0;
    for (const TTone& tone : Tones)
      sum += std::exp(-t / tone.Tau) * std::sin(2 * std::numbers::pi * tone.Frequency * t);
    h[n] = static_cast<float>(sum);
  }
  return h;
}

// |sum h[n] w[n] e^(-i 2 pi f n / rate)|^2 over n = First ... First + Count - 1
// (samples outside the response count as 0), in double precision.
double NaivePower(const std::vector<float>& H, int64_t First, int64_t Count,
                  const std::function<double(int64_t)>& Weight, double Frequency) {
  std::complex<double> sum = 0;
  for (int64_t n = std::max<int64_t>(First, 0);
       n < std::min<int64_t>(First + Count, static_cast<int64_t>(H.size())); ++n)
    sum += H[static_cast<std::size_t>(n)] * Weight(n - First) *
           std::polar(1.0, -2 * std::numbers::pi * Frequency * static_cast<double>(n) / kRate);
  return std::norm(sum);
}

// The grid point nearest Frequency.
std::size_t Nearest(const TDecayPicture& Picture, double Frequency) {
  std::size_t best = 0;
  for (std::size_t j = 0; j < Picture.FrequencyHz.size(); ++j)
    if (std::abs(std::log(Picture.FrequencyHz[j] / Frequency)) <
        std::abs(std::log(Picture.FrequencyHz[best] / Frequency)))
      best = j;
  return best;
}

// The least-squares slope (dB per second) of the level at Frequency over
// the rows whose time lies in From ... To ms.
double DecayRate(const TDecayPicture& Picture, double Frequency, double FromMs, double ToMs) {
  const std::size_t j = Nearest(Picture, Frequency);
  double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
  for (std::size_t i = 0; i < Picture.TimeMs.size(); ++i) {
    const double t = Picture.TimeMs[i] / 1000, level = Picture.Levels[i][j];
    if (Picture.TimeMs[i] < FromMs - 1e-9 || Picture.TimeMs[i] > ToMs + 1e-9) continue;
    EXPECT_TRUE(std::isfinite(level)) << "at " << Picture.TimeMs[i] << " ms";
    n += 1, st += t, sl += level, stt += t * t, stl += t * level;
  }
  EXPECT_GE(n, 2) << "rows to fit";
  return (n * stl - st * sl) / (n * stt - st * st);
}

// Samples in a whole number of periods of every tone.
int64_t CommonStep(const std::vector<TTone>& Tones) {
  for (int64_t step = 1;; ++step) {
    bool whole = true;
    for (const TTone& tone : Tones) {
      const double periods = static_cast<double>(step) * tone.Frequency / kRate;
      whole = whole && std::abs(periods - std::round(periods)) < 1e-9;
    }
    if (whole) return step;
  }
}

// Both pictures of Tones; each tone's level falls at its own rate.
void ExpectDecayRates(const std::vector<TTone>& Tones) {
  double longest = 0;
  for (const TTone& tone : Tones)
    longest = std::max(longest, tone.Tau);
  const std::vector<float> h = DecayingSines(Tones, 24 * longest);
  const int64_t step = std::max<int64_t>(CommonStep(Tones), 24);
  const double stepMs = static_cast<double>(step) * 1000 / kRate;

  // The waterfall over 3 tau of the slowest decay: the end, twice that
  // from the onset, leaves every slice nearly its whole decay. The first
  // slice's rise reaches before the tone begins, so the fits start after it.
  TSpectralDecaySettings waterfall;
  waterfall.Slices = 1 + std::max<int32_t>(3, std::lround(3 * longest * 1000 / stepMs));
  waterfall.RangeMs = (waterfall.Slices - 1) * stepMs;
  waterfall.RiseMs = stepMs / 2;
  const TSpectralDecay decay = ComputeSpectralDecay(h, kRate, waterfall);

  // Frames four steps long, a quarter overlapping the next, fully after
  // the onset, over 4 tau of the fastest decay.
  TSpectrogramSettings spectrogram;
  spectrogram.WindowMs = 4 * stepMs;
  spectrogram.Overlap = 0.75;
  const double firstMs = 2 * stepMs + 1;
  spectrogram.RangeMs = firstMs + 4 * longest * 1000;
  const TSpectrogram frames = ComputeSpectrogram(h, kRate, spectrogram);
  ASSERT_DOUBLE_EQ(frames.HopMs, stepMs);

  for (const TTone& tone : Tones) {
    const double expected = -20 * std::log10(std::numbers::e) / tone.Tau;
    const std::string what =
        std::to_string(tone.Frequency) + " Hz, tau " + std::to_string(tone.Tau * 1000) + " ms";
    EXPECT_NEAR(DecayRate(decay.Picture, tone.Frequency, stepMs / 2,
                          stepMs / 2 + std::max(3 * tone.Tau * 1000, 2 * stepMs)),
                expected, 0.03 * std::abs(expected))
        << "waterfall, " << what;
    // Beyond 4 tau of the slower tone the faster one's level is left far below.
    EXPECT_NEAR(DecayRate(frames.Picture, tone.Frequency, firstMs, firstMs + 4 * tone.Tau * 1000),
                expected, 0.03 * std::abs(expected))
        << "spectrogram, " << what;
  }
}
} // namespace

TEST(DecayPictures, DecayingSineFallsByTwentyLgETimesTimeOverTau) {
  for (const double f0 : {100.0, 1000.0, 5000.0})
    for (const double tau : {0.005, 0.020, 0.100})
      ExpectDecayRates({{f0, tau}});
}

TEST(DecayPictures, TwoSinesDecayEachAtItsOwnRate) {
  ExpectDecayRates({{400, 0.010}, {4000, 0.060}});
  ExpectDecayRates({{250, 0.080}, {2000, 0.008}});
}

TEST(DecayPictures, UnitImpulseIsFlatInEverySliceAtItsRiseWeight) {
  std::vector<float> h(4800, 0.0f);
  const std::size_t at = 1000;
  h[at] = 1;
  for (const char* smoothing : {"none", "1/3"}) {
    TSpectralDecaySettings settings;
    settings.Slices = 11;
    settings.RangeMs = 2;
    settings.RiseMs = 1;
    settings.Smoothing = *SmoothingFromText(smoothing);
    const TSpectralDecay decay = ComputeSpectralDecay(h, kRate, settings);
    ASSERT_EQ(decay.Picture.Onset, static_cast<TFrame>(at - 1));
    ASSERT_EQ(decay.Picture.Levels.size(), 11u);
    for (std::size_t k = 0; k < decay.Picture.Levels.size(); ++k) {
      // The impulse lies (TimeMs - 1/48) ms before the slice's start, in its rise.
      const double before = decay.Picture.TimeMs[k] - 1000 / kRate;
      const double weight = before <= 0   ? 1
                            : before >= 1 ? 0
                                          : 0.5 * (1 + std::cos(std::numbers::pi * before));
      const double expected = weight > 0 ? 20 * std::log10(weight) : -400;
      const double lowest = 1000 / (decay.EndMs - decay.Picture.TimeMs[k]);
      std::size_t shown = 0;
      for (std::size_t j = 0; j < decay.Picture.FrequencyHz.size(); ++j) {
        const double level = decay.Picture.Levels[k][j];
        const double f = decay.Picture.FrequencyHz[j];
        ASSERT_EQ(std::isnan(level), f < lowest) << f << " Hz, slice " << k;
        if (std::isnan(level)) continue;
        ++shown;
        ASSERT_NEAR(level, expected, 0.1)
            << smoothing << ", slice " << k << " at " << f << " Hz, weight " << weight;
      }
      EXPECT_GT(shown, decay.Picture.FrequencyHz.size() / 2) << "slice " << k;
    }
  }
}

TEST(DecayPictures, SpanIsWhereAnExponentialDecayHasFallenSixtyDecibels) {
  struct TCase {
    double Tau, LengthS, SpanS;
  };
  // Energy e^(-2t/tau) falls 30 dB at 1.5 ln(10) tau; twice that is the span.
  const double sixty = 3 * std::log(10.0);
  const TCase cases[] = {
      {0.020, 1.0, sixty * 0.020},
      {0.100, 2.0, sixty * 0.100},
      {0.0003, 0.5, kShortestDecaySpan}, // a loudspeaker: the least span
      {0.100, 0.3, 0.3},                 // cut short: what the response holds
  };
  for (const TCase& c : cases) {
    std::vector<float> h(static_cast<std::size_t>(c.LengthS * kRate));
    for (std::size_t n = 0; n < h.size(); ++n)
      h[n] = static_cast<float>(std::exp(-static_cast<double>(n) / kRate / c.Tau));
    EXPECT_NEAR(DecaySpanSeconds(h, kRate, 0), c.SpanS, 2 / kRate) << "tau " << c.Tau;
    const TSpectralDecay decay = ComputeSpectralDecay(h, kRate, {});
    EXPECT_NEAR(decay.EndMs, 1000 * c.SpanS, 0.1) << "tau " << c.Tau;
    EXPECT_NEAR(decay.RangeMs, 500 * c.SpanS, 0.1) << "tau " << c.Tau;
    const TSpectrogram frames = ComputeSpectrogram(h, kRate, {});
    EXPECT_NEAR(frames.WindowMs, std::max(1000 * c.SpanS / 12, 32000 / kRate), 0.05)
        << "tau " << c.Tau;
  }
}

// Short random responses, whose spectra are smooth between the bins: every
// point of a waterfall slice (no rise) and of a spectrogram frame is the
// direct transform of what the slice or frame holds, in double precision.
TEST(DecayPictures, PointsAreTheDirectTransformOfTheirSlicesAndFrames) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  std::vector<float> h(2400, 0.0f);
  const int64_t start = 100;
  h[start] = 1; // the peak: the onset is the sample before it
  for (int64_t n = start + 1; n < start + 16; ++n)
    h[static_cast<std::size_t>(n)] = value(random);

  TSpectralDecaySettings waterfall;
  waterfall.Slices = 5;
  waterfall.RangeMs = 8 * 1000 / kRate; // slices 2 samples apart
  waterfall.RiseMs = 0;
  const TSpectralDecay decay = ComputeSpectralDecay(h, kRate, waterfall);
  ASSERT_EQ(decay.Picture.Onset, start - 1);
  for (std::size_t k = 0; k < decay.Picture.TimeMs.size(); ++k) {
    const int64_t first = start - 1 + 2 * static_cast<int64_t>(k);
    const auto end = start - 1 + static_cast<int64_t>(std::lround(decay.EndMs * kRate / 1000));
    for (std::size_t j = 0; j < decay.Picture.FrequencyHz.size(); ++j) {
      const double f = decay.Picture.FrequencyHz[j], level = decay.Picture.Levels[k][j];
      if (std::isnan(level)) continue;
      const double power = NaivePower(
          h, first, end - first, [](int64_t) { return 1.0; }, f);
      ASSERT_NEAR(level, 10 * std::log10(power), 0.02) << "slice " << k << " at " << f << " Hz";
    }
  }

  TSpectrogramSettings spectrogram;
  spectrogram.WindowMs = 64 * 1000 / kRate;
  spectrogram.Overlap = 0.75; // frames 16 samples apart
  spectrogram.RangeMs = 64 * 1000 / kRate;
  const TSpectrogram frames = ComputeSpectrogram(h, kRate, spectrogram);
  ASSERT_EQ(frames.Picture.TimeMs.size(), 5u);
  const auto hann = [](int64_t n) {
    return std::pow(std::sin(std::numbers::pi * (n + 0.5) / 64), 2);
  };
  std::vector<std::vector<double>> power(frames.Picture.TimeMs.size());
  double peak = 0;
  for (std::size_t m = 0; m < power.size(); ++m)
    for (const double f : frames.Picture.FrequencyHz) {
      power[m].push_back(NaivePower(h, start - 1 + 16 * static_cast<int64_t>(m) - 32, 64, hann, f));
      peak = std::max(peak, power[m].back());
    }
  for (std::size_t m = 0; m < power.size(); ++m)
    for (std::size_t j = 0; j < power[m].size(); ++j)
      // Within 0.02 dB, or 40 dB below the peak where the levels dip towards 0 Hz.
      ASSERT_NEAR(std::pow(10, frames.Picture.Levels[m][j] / 10), power[m][j] / peak,
                  std::max(0.005 * power[m][j] / peak, 1e-4))
          << "frame " << m << " at " << frames.Picture.FrequencyHz[j] << " Hz";
}
