// The frequency response's levels, phases, delays, axes and refusals: unit
// impulses and pure delays (closed forms), FFTW for a response with no
// closed form.
#include "analysis/FrequencyResponse.h"

#include <cmath>
#include <complex>
#include <random>

#include <fftw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ResponseOracles.h"
#include "analysis/LogFrequencyAxis.h"
#include "analysis/ResponseErrors.h"

namespace {
using namespace ResponseOracles;
using ::testing::HasSubstr;

std::vector<float> Impulse(std::size_t Length, std::size_t At, float Value = 1) {
  std::vector<float> x(Length, 0.0f);
  x[At] = Value;
  return x;
}

TResponseSettings BinsWithPhase(TDelayRemoval Delay = {}) {
  TResponseSettings settings;
  settings.Delay = Delay;
  settings.View.Points = TFrequencyPoints::fpBins;
  settings.View.From = 0.001; // every bin but DC
  settings.View.Phase = TPhaseMode::pmRaw;
  settings.View.UnwrapPhase = true;
  settings.View.GroupDelay = true;
  return settings;
}

// A unit impulse is 0 dB at every bin whatever the transform length, and
// stays 0 dB through every smoothing. Its delay of p samples is a phase of
// -360 f p / rate degrees (unwrapped) and a group delay of p / rate.
TEST(FrequencyResponse, UnitImpulseIsZeroDecibelsWithItsDelay) {
  struct TCase {
    std::size_t Length, At;
    double Rate;
  };
  const TCase cases[] = {{1, 0, 48000}, {64, 5, 44100}, {70000, 12345, 96000}, {3000, 2999, 8000}};
  for (const TCase& c : cases) {
    const TFrequencyResponse response =
        ComputeFrequencyResponse(Impulse(c.Length, c.At), c.Rate, BinsWithPhase());
    ASSERT_EQ(response.FrequencyHz.size(), static_cast<std::size_t>(response.TransformLength / 2));
    EXPECT_GE(response.TransformLength, 2 * static_cast<int32_t>(c.Length));
    EXPECT_GE(response.TransformLength, c.Rate);
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
      const double f = response.FrequencyHz[i];
      ASSERT_NEAR(response.MagnitudeDB[i], 0.0, 1e-9) << f;
      ASSERT_NEAR(response.PhaseDeg[i], -360 * f * c.At / c.Rate, 1e-6) << f;
      ASSERT_NEAR(response.GroupDelayMs[i], 1000.0 * c.At / c.Rate, 1e-9) << f;
    }
    for (const TSmoothing smoothing :
         {TSmoothing{TSmoothingMode::smOctaveFraction, 1}, TSmoothing{TSmoothingMode::smVariable},
          TSmoothing{TSmoothingMode::smERB}}) {
      TResponseSettings settings;
      settings.View.Smoothing = smoothing;
      const TFrequencyResponse smoothed =
          ComputeFrequencyResponse(Impulse(c.Length, c.At), c.Rate, settings);
      for (const double level : smoothed.MagnitudeDB)
        ASSERT_NEAR(level, 0.0, 1e-9) << SmoothingDescription(smoothing);
    }
  }
}

// Removing the delay: "auto" takes the peak's, a given one may be fractional
// and leaves the rest as a linear phase.
TEST(FrequencyResponse, RemovesAPureDelay) {
  struct TCase {
    std::size_t At;
    TDelayRemoval Delay;
    double Left; // samples still delayed
  };
  const TCase cases[] = {
      {400, {TDelayMode::dmAuto, 0}, 0},
      {400, {TDelayMode::dmSamples, 400}, 0},
      {400, {TDelayMode::dmSamples, 399.75}, 0.25},
      {7, {TDelayMode::dmSamples, 10.5}, -3.5},
      {7, {TDelayMode::dmNone, 0}, 7},
  };
  const double rate = 48000;
  for (const TCase& c : cases) {
    const TFrequencyResponse response =
        ComputeFrequencyResponse(Impulse(5000, c.At, -0.5f), rate, BinsWithPhase(c.Delay));
    EXPECT_EQ(response.PeakSample, static_cast<TFrame>(c.At));
    EXPECT_DOUBLE_EQ(response.RemovedDelay, c.At - c.Left);
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
      const double f = response.FrequencyHz[i];
      // -0.5 is 180 degrees of polarity on top of the delay.
      ASSERT_NEAR(response.PhaseDeg[i], 180 - 360 * f * c.Left / rate, 1e-6) << f;
      ASSERT_NEAR(response.GroupDelayMs[i], 1000 * c.Left / rate, 1e-9) << f;
    }
    // Wrapped, the same phase lies in (-180, 180].
    TResponseSettings wrapped = BinsWithPhase(c.Delay);
    wrapped.View.UnwrapPhase = false;
    for (const double degrees :
         ComputeFrequencyResponse(Impulse(5000, c.At, -0.5f), rate, wrapped).PhaseDeg)
      ASSERT_TRUE(degrees > -180 && degrees <= 180) << degrees;
  }
}

// The bins of a response with no closed form (decaying noise), against FFTW
// on the transform length the analysis chose.
TEST(FrequencyResponse, BinsAreTheDFT) {
  std::mt19937 engine(7);
  std::normal_distribution<double> normal;
  std::vector<float> x(3000);
  for (std::size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(normal(engine) * std::exp(-0.003 * n));
  TResponseSettings settings = BinsWithPhase();
  settings.View.From = 0;
  settings.View.UnwrapPhase = false;
  const TFrequencyResponse response = ComputeFrequencyResponse(x, 44100, settings);
  const int32_t N = response.TransformLength;
  std::vector<double> in(N, 0.0);
  std::copy(x.begin(), x.end(), in.begin());
  std::vector<std::complex<double>> X(N / 2 + 1);
  fftw_plan plan =
      fftw_plan_dft_r2c_1d(N, in.data(), reinterpret_cast<fftw_complex*>(X.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  ASSERT_EQ(response.FrequencyHz.size(), X.size());
  for (std::size_t k = 0; k < X.size(); ++k) {
    ASSERT_NEAR(response.FrequencyHz[k], k * 44100.0 / N, 1e-9);
    ASSERT_NEAR(response.MagnitudeDB[k], 20 * std::log10(std::abs(X[k])), 1e-9) << k;
    ASSERT_NEAR(std::remainder(response.PhaseDeg[k] - std::arg(X[k]) * 180 / kPi, 360), 0, 1e-7)
        << k;
  }
}

TEST(FrequencyResponse, LogarithmicAxisCountsWholeSteps) {
  struct TCase {
    double From, To;
    int32_t PerOctave;
    std::size_t Points;
    double Last;
  };
  const TCase cases[] = {
      {20, 20480, 1, 11, 20480},                    // 2^10 exactly
      {20, 20000, 3, 30, 20 * std::exp2(29.0 / 3)}, // log2(1000) = 9.97 octaves
      {1000, 1000, 48, 1, 1000},
      {20, 24000, 48, 491, 20 * std::exp2(490.0 / 48)}, // 10.23 octaves
  };
  for (const TCase& c : cases) {
    const TDoubleArray axis = LogFrequencyAxis(c.From, c.To, c.PerOctave);
    ASSERT_EQ(axis.size(), c.Points) << c.From << " " << c.To << " " << c.PerOctave;
    EXPECT_DOUBLE_EQ(axis.front(), c.From);
    EXPECT_NEAR(axis.back(), c.Last, 1e-9 * c.Last);
  }
}

// Default range: 20 Hz, or 1 / gate length when the gate supports less, to
// half the rate.
TEST(FrequencyResponse, DefaultRangeIsWhatTheResponseSupports) {
  const std::vector<float> x = Impulse(48000, 100);
  TResponseSettings settings;
  TFrequencyResponse response = ComputeFrequencyResponse(x, 48000, settings);
  EXPECT_EQ(response.From, 20);
  EXPECT_EQ(response.To, 24000);
  EXPECT_DOUBLE_EQ(response.FrequencyHz.front(), 20);
  settings.Gate = TGate{1, 5, 0.5, 0.5};
  response = ComputeFrequencyResponse(x, 48000, settings);
  EXPECT_DOUBLE_EQ(response.From, 200);
  EXPECT_DOUBLE_EQ(response.GateLowestFrequency, 200);
  settings.View.From = 50; // asked for: kept, the limit still reported
  response = ComputeFrequencyResponse(x, 48000, settings);
  EXPECT_DOUBLE_EQ(response.FrequencyHz.front(), 50);
  EXPECT_DOUBLE_EQ(response.GateLowestFrequency, 200);
}

// What cannot be analysed is refused with a message that says why.
TEST(FrequencyResponse, RefusesWhatItCannotAnalyse) {
  std::vector<float> damaged = Impulse(100, 3);
  damaged[7] = NAN;
  std::vector<float> infinite = Impulse(100, 3);
  infinite[9] = INFINITY;
  struct TCase {
    std::vector<float> Response;
    double Rate;
    TResponseSettings Settings;
    bool Input; // EResponseInputError, else EResponseSettingsError
    const char* Says;
  };
  const auto with = [](auto Change) {
    TResponseSettings settings;
    Change(settings);
    return settings;
  };
  const std::vector<float> good = Impulse(1000, 10);
  const TCase cases[] = {
      {damaged, 48000, {}, true, "Sample 7"},
      {infinite, 48000, {}, true, "Sample 9"},
      {std::vector<float>(500, 0.0f), 48000, {}, true, "silent"},
      {{}, 48000, {}, true, "no samples"},
      {good, 48000, with([](auto& s) {
         s.Gate = TGate{100, 5, 0, 0};
       }),
       true, "after"},
      {good, 48000, with([](auto& s) {
         s.Gate = TGate{5, 5, 0, 0};
       }),
       true, "silence"},
      {good, 0, {}, false, "rate"},
      {good, NAN, {}, false, "rate"},
      {good, 48000, with([](auto& s) { s.View.From = 1000, s.View.To = 100; }), false, "above"},
      {good, 48000, with([](auto& s) { s.View.To = 30000; }), false, "half the rate"},
      {good, 48000, with([](auto& s) { s.View.From = -5; }), false, "inside"},
      {good, 48000, with([](auto& s) { s.View.PointsPerOctave = 0; }), false, "points per octave"},
      {good, 48000, with([](auto& s) { s.View.From = 1e-300, s.View.PointsPerOctave = 1000; }),
       false, "more than the 100000 an axis holds"},
      {good, 48000, with([](auto& s) {
         s.Gate = TGate{0, 1e308, 0, 0};
       }),
       false, "past any"},
      {good, 48000, with([](auto& s) { s.View.From = 0, s.View.To = 100; }), false, "logarithmic"},
      {good, 48000, with([](auto& s) {
         s.View.Smoothing = {TSmoothingMode::smOctaveFraction, 0};
       }),
       false, "1/0"},
      {good, 48000, with([](auto& s) {
         s.Delay = {TDelayMode::dmSamples, NAN};
       }),
       false, "delay"},
  };
  for (const TCase& c : cases) {
    try {
      ComputeFrequencyResponse(c.Response, c.Rate, c.Settings);
      ADD_FAILURE() << "accepted: " << c.Says;
    } catch (const EResponseInputError& error) {
      EXPECT_TRUE(c.Input) << error.what();
      EXPECT_THAT(error.what(), HasSubstr(c.Says));
    } catch (const EResponseSettingsError& error) {
      EXPECT_FALSE(c.Input) << error.what();
      EXPECT_THAT(error.what(), HasSubstr(c.Says));
    }
  }
  // The bins may start at 0 Hz; the logarithmic axis may not.
  TResponseSettings bins;
  bins.View.Points = TFrequencyPoints::fpBins;
  bins.View.From = 0;
  EXPECT_EQ(ComputeFrequencyResponse(good, 48000, bins).FrequencyHz.front(), 0);
  // A spectrum prepared without the minimum phase has no excess phase.
  const TResponseSpectrum spectrum = PrepareResponseSpectrum(good, 48000, {});
  TResponseView excess;
  excess.Phase = TPhaseMode::pmExcess;
  EXPECT_THROW(EvaluateResponse(spectrum, excess), EResponseSettingsError);
}

// One spectrum, many views. A smoothed phase is the angle of the smoothed
// complex response: for a comb 1 + a e^(-j 2 pi f D / rate) that is the
// angle of 1 + a times the band's mean of e^(-j 2 pi f D / rate), in closed
// form. A mean of the angles themselves would be another curve.
TEST(FrequencyResponse, SmoothedPhaseIsTheAngleOfTheSmoothedResponse) {
  const TComb comb{0.5, 48}; // ripple period 1 kHz at 48 kHz
  const double rate = 48000;
  TSpectrumSettings prepare;
  prepare.MinimumPhase = true;
  const TResponseSpectrum spectrum =
      PrepareResponseSpectrum(ToFloat(comb.Impulse()), rate, prepare);
  TResponseView view;
  view.Phase = TPhaseMode::pmRaw;
  view.From = 100;
  for (const int32_t fraction : {1, 3, 6}) {
    view.Smoothing = {TSmoothingMode::smOctaveFraction, fraction};
    const TFrequencyResponse raw = EvaluateResponse(spectrum, view);
    double worst = 0, angleMeanApart = 0;
    for (std::size_t i = 0; i < raw.FrequencyHz.size(); ++i) {
      const double f = raw.FrequencyHz[i];
      const double low = f * std::exp2(-0.5 / fraction);
      const double high = std::min(rate / 2, f * std::exp2(0.5 / fraction));
      const double w = 2 * kPi * comb.Lag / rate;
      const TComplex meanDelay = (std::polar(1.0, -w * high) - std::polar(1.0, -w * low)) /
                                 (TComplex(0, -w) * (high - low));
      const double expected = std::arg(1.0 + comb.Gain * meanDelay) * 180 / kPi;
      worst = std::max(worst, std::abs(raw.PhaseDeg[i] - expected));
      const double angleMean =
          Integrate([&](double g) { return std::arg(comb.At(g, rate)); }, low, high) /
          (high - low) * 180 / kPi;
      angleMeanApart = std::max(angleMeanApart, std::abs(angleMean - expected));
    }
    EXPECT_LT(worst, 0.01) << "1/" << fraction << " octave";
    EXPECT_GT(angleMeanApart, 1.0) << "1/" << fraction << " octave";
  }
  // Unwrapped, the smoothed phase of a delayed comb follows the delay's
  // -360 f D / rate degrees through its six turns up to 10 kHz, within the
  // comb's own +-30 degrees (asin 0.5).
  std::vector<float> delayed(30, 0.0f);
  const std::vector<double> h = comb.Impulse();
  delayed.insert(delayed.end(), h.begin(), h.end());
  TResponseSettings unwrapped;
  unwrapped.View.Smoothing = {TSmoothingMode::smOctaveFraction, 48};
  unwrapped.View.Phase = TPhaseMode::pmRaw;
  unwrapped.View.UnwrapPhase = true;
  unwrapped.View.To = 10000;
  const TFrequencyResponse turns = ComputeFrequencyResponse(delayed, rate, unwrapped);
  for (std::size_t i = 0; i < turns.FrequencyHz.size(); ++i)
    ASSERT_NEAR(turns.PhaseDeg[i], -360 * turns.FrequencyHz[i] * 30 / rate, 31)
        << turns.FrequencyHz[i];
  EXPECT_LT(turns.PhaseDeg.back(), -5 * 360.0);

  // The comb with a < 1 is minimum phase: its excess phase is 0 everywhere,
  // smoothed or not.
  view.Phase = TPhaseMode::pmExcess;
  view.GroupDelay = true;
  for (const TSmoothing smoothing :
       {TSmoothing{}, TSmoothing{TSmoothingMode::smOctaveFraction, 6}}) {
    view.Smoothing = smoothing;
    const TFrequencyResponse excess = EvaluateResponse(spectrum, view);
    for (std::size_t i = 0; i < excess.FrequencyHz.size(); ++i) {
      ASSERT_NEAR(excess.PhaseDeg[i], 0, 1e-4) << excess.FrequencyHz[i];
      ASSERT_NEAR(excess.GroupDelayMs[i], 0, 1e-6) << excess.FrequencyHz[i];
    }
  }
}

} // namespace
