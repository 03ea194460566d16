// Where the bins of the transform are not enough: phases smoothed through a
// time of flight, bands narrower than a bin, group delays between bins and
// unsmoothed points between bins. Each against its closed form or the
// definition evaluated on the continuous transform in double precision.
#include <cmath>
#include <complex>
#include <random>

#include <gtest/gtest.h>

#include "ResponseOracles.h"
#include "analysis/FrequencyResponse.h"
#include "analysis/PhaseTools.h"

namespace {
using namespace ResponseOracles;

constexpr double kRate = 44100;

// The DTFT of h and of n h[n] at Hz, directly.
struct TTransform {
  TComplex Value, Weighted;
};
TTransform DTFT(const std::vector<double>& H, double Hz) {
  TTransform t;
  for (std::size_t n = 0; n < H.size(); ++n) {
    const TComplex term = H[n] * Delay(Hz, kRate, static_cast<double>(n));
    t.Value += term;
    t.Weighted += static_cast<double>(n) * term;
  }
  return t;
}

// The complex integral of F from A to B by Simpson's rule.
TComplex IntegrateComplex(const std::function<TComplex(double)>& F, double A, double B,
                          int32_t Intervals) {
  return {Integrate([&](double f) { return F(f).real(); }, A, B, Intervals),
          Integrate([&](double f) { return F(f).imag(); }, A, B, Intervals)};
}

double DegreesApart(double A, double B) {
  return std::abs(WrapPhase((A - B) * kPi / 180)) * 180 / kPi;
}

// A first-order low-pass (peak at its first sample) 3 ms away, as a
// loudspeaker 1 m from the microphone. Its 1/6-octave phase is the phase of
// the band's mean undelayed response, the delay's -360 f D / rate degrees
// added at the point; smoothing the delayed response as it stands would
// average its turns away (half a turn wrong on average from 2 to 5 kHz).
TEST(ResponseBetweenBins, SmoothedPhaseKeepsTheTimeOfFlight) {
  const double pole = 0.9;
  const int32_t delay = 132; // 2.99 ms
  std::vector<float> h(delay, 0.0f);
  for (int32_t n = 0; n < 400; ++n)
    h.push_back(static_cast<float>((1 - pole) * std::pow(pole, n)));
  const auto lowPass = [&](double f) { return (1 - pole) / (1.0 - pole * Delay(f, kRate)); };
  for (const bool unwrap : {false, true}) {
    TResponseSettings settings;
    settings.View.Smoothing = {TSmoothingMode::smOctaveFraction, 6};
    settings.View.Phase = TPhaseMode::pmRaw;
    settings.View.UnwrapPhase = unwrap;
    settings.View.From = 2000;
    settings.View.To = 5000;
    const TFrequencyResponse response = ComputeFrequencyResponse(h, kRate, settings);
    ASSERT_GT(response.FrequencyHz.size(), 60u);
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
      const double f = response.FrequencyHz[i];
      const double low = f * std::exp2(-1.0 / 12), high = f * std::exp2(1.0 / 12);
      const double expected =
          (std::arg(IntegrateComplex(lowPass, low, high, 200)) - 2 * kPi * f * delay / kRate) *
          180 / kPi;
      ASSERT_LT(DegreesApart(response.PhaseDeg[i], expected), 0.01) << f << " Hz";
      if (unwrap) {
        ASSERT_NEAR(response.PhaseDeg[i], expected, 0.01) << f << " Hz";
      }
    }
  }
}

// Bands narrower than one bin (1/48 octave and var below about 46 Hz on a
// 65536-point transform at 44.1 kHz): levels and power-weighted group delays
// against the definition on the continuous transform of a short decaying
// noise, whose spectrum swings by tens of dB within a few hertz.
TEST(ResponseBetweenBins, NarrowBandsMeetTheirDefinition) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise;
  std::vector<double> h(3000);
  for (std::size_t n = 0; n < h.size(); ++n)
    h[n] = static_cast<double>(static_cast<float>(noise(random) * std::exp(-1e-3 * n)));
  for (const TSmoothing smoothing :
       {TSmoothing{TSmoothingMode::smOctaveFraction, 48}, TSmoothing{TSmoothingMode::smVariable},
        TSmoothing{TSmoothingMode::smOctaveFraction, 12}}) {
    TResponseSettings settings;
    settings.View.Smoothing = smoothing;
    settings.View.GroupDelay = true;
    settings.View.From = 20;
    settings.View.To = 120;
    const TFrequencyResponse response = ComputeFrequencyResponse(ToFloat(h), kRate, settings);
    ASSERT_EQ(response.TransformLength, 65536);
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
      const double f = response.FrequencyHz[i];
      const double width = smoothing.Mode == TSmoothingMode::smVariable ? VariableWidth(f)
                                                                        : 1.0 / smoothing.Fraction;
      const double low = f * std::exp2(-width / 2), high = f * std::exp2(width / 2);
      const auto power = [&](double g) { return std::norm(DTFT(h, g).Value); };
      const auto weighted = [&](double g) {
        const TTransform t = DTFT(h, g);
        return (t.Weighted * std::conj(t.Value)).real();
      };
      const double energy = Integrate(power, low, high, 40);
      ASSERT_NEAR(response.MagnitudeDB[i], 10 * std::log10(energy / (high - low)), 1e-4)
          << SmoothingDescription(smoothing) << " at " << f << " Hz";
      const double delayMs = 1000 * Integrate(weighted, low, high, 40) / energy / kRate;
      ASSERT_NEAR(response.GroupDelayMs[i], delayMs, 1e-4 * std::max(1.0, std::abs(delayMs)))
          << SmoothingDescription(smoothing) << " at " << f << " Hz";
    }
  }
}

// A resonance at 40 Hz, r = 0.999: its 1/6-octave group delay, the
// power-weighted mean int(tau |H|^2) / int(|H|^2) of the closed forms, from a
// few bins per band (about six at 35 Hz).
TEST(ResponseBetweenBins, SmoothedGroupDelayFollowsTheClosedForm) {
  const TResonance resonance{0.999, 40};
  TResponseSettings settings;
  settings.View.Smoothing = {TSmoothingMode::smOctaveFraction, 6};
  settings.View.GroupDelay = true;
  settings.View.From = 20;
  settings.View.To = 200;
  const TFrequencyResponse response =
      ComputeFrequencyResponse(ToFloat(resonance.Impulse(kRate)), kRate, settings);
  for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
    const double f = response.FrequencyHz[i];
    const double low = f * std::exp2(-1.0 / 12), high = f * std::exp2(1.0 / 12);
    const auto power = [&](double g) { return std::norm(resonance.At(g, kRate)); };
    const double energy = Integrate(power, low, high, 2000);
    const double expected =
        1000 / kRate *
        Integrate([&](double g) { return resonance.GroupDelay(g, kRate) * power(g); }, low, high,
                  2000) /
        energy;
    ASSERT_NEAR(response.GroupDelayMs[i], expected, 1e-4 * expected) << f << " Hz";
  }
}

// Unsmoothed points of the logarithmic axis lie between bins: each is the
// response at its own frequency. A 6000-sample delay turns the phase by
// 0.35 degrees per 0.01 Hz; a comb's notches are 40 dB deep and a hertz wide.
TEST(ResponseBetweenBins, UnsmoothedPointsAreTheirOwnFrequency) {
  std::vector<double> h(6001, 0.0);
  h[6000] = 1;
  TResponseSettings settings;
  settings.View.Phase = TPhaseMode::pmRaw;
  settings.View.GroupDelay = true;
  const TFrequencyResponse delayed = ComputeFrequencyResponse(ToFloat(h), kRate, settings);
  for (std::size_t i = 0; i < delayed.FrequencyHz.size(); ++i) {
    const double f = delayed.FrequencyHz[i];
    ASSERT_LT(DegreesApart(delayed.PhaseDeg[i], -360 * f * 6000 / kRate), 1e-6) << f << " Hz";
    ASSERT_NEAR(delayed.GroupDelayMs[i], 6000e3 / kRate, 1e-9) << f << " Hz";
  }
  const TComb comb{-0.9921875, 441}; // notches of -42 dB every 100 Hz; the gain exact in float
  settings.View.From = 95;
  settings.View.To = 105;
  settings.View.PointsPerOctave = 1000;
  const TFrequencyResponse notched =
      ComputeFrequencyResponse(ToFloat(comb.Impulse()), kRate, settings);
  double deepest = 0;
  for (std::size_t i = 0; i < notched.FrequencyHz.size(); ++i) {
    const TComplex expected = comb.At(notched.FrequencyHz[i], kRate);
    ASSERT_NEAR(notched.MagnitudeDB[i], 10 * std::log10(std::norm(expected)), 1e-6);
    ASSERT_LT(DegreesApart(notched.PhaseDeg[i], std::arg(expected) * 180 / kPi), 1e-6);
    deepest = std::min(deepest, notched.MagnitudeDB[i]);
  }
  EXPECT_LT(deepest, -30.0);
}

} // namespace
