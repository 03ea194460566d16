// The minimum-phase response against closed forms: a resonance (minimum
// phase) behind an all-pass and a delay (the excess phase, whose group delay
// is known), and FFTW on a finer grid for the magnitude the minimum-phase
// impulse keeps.
#include "analysis/MinimumPhase.h"

#include <cmath>
#include <complex>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "ResponseOracles.h"
#include "analysis/FrequencyResponse.h"

namespace {
using namespace ResponseOracles;

constexpr double kRate = 48000;

// |X_k| of x zero-padded to N, by FFTW: bins 0 ... N/2.
std::vector<double> FFTWMagnitude(const std::vector<double>& x, int32_t N) {
  std::vector<double> in(N, 0.0);
  std::copy(x.begin(), x.begin() + std::min<std::size_t>(x.size(), N), in.begin());
  std::vector<std::complex<double>> out(N / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(N, in.data(), reinterpret_cast<fftw_complex*>(out.data()),
                                        FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> magnitude(out.size());
  for (std::size_t k = 0; k < out.size(); ++k)
    magnitude[k] = std::abs(out[k]);
  return magnitude;
}

// The minimum-phase impulse, transformed on a grid four times finer than
// the one it was made on, keeps the response's magnitude within 0.1 dB
// (bins down to 60 dB below the peak). The long comb needs a longer
// cepstrum than the response's own grid: its cepstral peaks at multiples of
// the lag reach past half of it.
TEST(MinimumPhase, KeepsTheMagnitudeWithin01DB) {
  struct TCase {
    const char* Name;
    std::vector<double> Response;
    bool NeedsPadding;
  };
  const std::vector<double> resonance = TResonance{0.95, 2000}.Impulse(kRate);
  std::vector<double> delayed(300, 0.0);
  delayed.insert(delayed.end(), resonance.begin(), resonance.end());
  const TCase cases[] = {
      {"resonance behind an all-pass",
       Convolve(TResonance{0.95, 2000}.Impulse(kRate), TAllPass{0.8}.Impulse()), false},
      {"delayed resonance", delayed, false},
      {"comb of 10000 samples", TComb{0.5, 10000}.Impulse(), true},
      {"mixed-phase comb", TComb{1.6, 25}.Impulse(), false},
  };
  for (const TCase& c : cases) {
    int32_t grid = 65536;
    while (grid < 2 * static_cast<int32_t>(c.Response.size()))
      grid *= 2;
    const TMinimumPhase minimum = MinimumPhaseOf(c.Response, grid);
    EXPECT_EQ(minimum.TransformLength > grid, c.NeedsPadding) << c.Name;
    EXPECT_LE(minimum.MagnitudeDeviationDB, kMinimumPhaseToleranceDB) << c.Name;
    const int32_t fine = 4 * minimum.TransformLength;
    const std::vector<double> expected = FFTWMagnitude(c.Response, fine);
    const std::vector<double> actual = FFTWMagnitude(minimum.Impulse, fine);
    const double peak = *std::max_element(expected.begin(), expected.end());
    double worst = 0;
    for (std::size_t k = 0; k < expected.size(); ++k)
      if (expected[k] > peak * 1e-3)
        worst = std::max(worst, std::abs(20 * std::log10(actual[k] / expected[k])));
    EXPECT_LE(worst, 0.1) << c.Name;
  }
}

// A cepstrum too long for the longest transform: the padding stops there and
// the deviation it left is reported, not hidden.
TEST(MinimumPhase, ReportsTheDeviationItCouldNotAvoid) {
  const std::vector<double> comb = TComb{0.99, 10000}.Impulse(); // c[10000 m] = 0.99^m / m
  const TMinimumPhase minimum = MinimumPhaseOf(comb, 65536);
  EXPECT_EQ(minimum.TransformLength, 65536 * kMinimumPhaseMostPadding);
  EXPECT_GT(minimum.MagnitudeDeviationDB, kMinimumPhaseToleranceDB);
}

// A minimum-phase system's own phase and group delay come back.
TEST(MinimumPhase, OfAResonanceIsItsPhase) {
  for (const TResonance resonance : {TResonance{0.95, 2000}, TResonance{0.99, 300}}) {
    const TMinimumPhase minimum = MinimumPhaseOf(resonance.Impulse(kRate), 65536);
    double worstPhase = 0, worstDelay = 0;
    for (std::size_t k = 0; k < minimum.Phase.size(); ++k) {
      const double f = k * kRate / 65536;
      worstPhase =
          std::max(worstPhase, std::abs(minimum.Phase[k] - std::arg(resonance.At(f, kRate))));
      worstDelay =
          std::max(worstDelay, std::abs(minimum.GroupDelay[k] - resonance.GroupDelay(f, kRate)));
    }
    EXPECT_LT(worstPhase, 1e-9) << resonance.Hz;
    EXPECT_LT(worstDelay, 1e-6) << resonance.Hz; // samples
  }
}

// Excess group delay = measured - minimum phase: the all-pass's closed form
// plus the pure delay, or the all-pass alone once that delay is removed.
TEST(MinimumPhase, ExcessGroupDelayIsTheAllPassDelay) {
  struct TCase {
    double Pole;
    int32_t Delay;
    bool RemoveDelay;
  };
  const TCase cases[] = {{0.5, 0, false}, {0.8, 37, false}, {-0.6, 200, true}, {0.9, 1000, true}};
  const TResonance resonance{0.95, 2000};
  for (const TCase& c : cases) {
    std::vector<double> h(c.Delay, 0.0);
    const std::vector<double> mixed =
        Convolve(resonance.Impulse(kRate), TAllPass{c.Pole}.Impulse());
    h.insert(h.end(), mixed.begin(), mixed.end());
    TResponseSettings settings;
    settings.View.Points = TFrequencyPoints::fpBins;
    settings.View.From = 10;
    settings.View.Phase = TPhaseMode::pmExcess;
    settings.View.GroupDelay = true;
    settings.View.UnwrapPhase = true;
    if (c.RemoveDelay) settings.Delay = {TDelayMode::dmSamples, static_cast<double>(c.Delay)};
    const TFrequencyResponse response = ComputeFrequencyResponse(ToFloat(h), kRate, settings);
    const double delay = c.RemoveDelay ? 0 : c.Delay;
    double worstDelay = 0, worstPhase = 0;
    for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
      const double f = response.FrequencyHz[i];
      const double expected = TAllPass{c.Pole}.GroupDelay(f, kRate) + delay; // samples
      worstDelay =
          std::max(worstDelay, std::abs(response.GroupDelayMs[i] / 1000 * kRate - expected));
      // The all-pass's phase, unwrapped from 0 at DC: -w - 2 atan(a sin w / (1 - a cos w)).
      const double w = 2 * kPi * f / kRate;
      const double allPass = -w - 2 * std::atan2(c.Pole * std::sin(w), 1 - c.Pole * std::cos(w));
      worstPhase =
          std::max(worstPhase, std::abs(response.PhaseDeg[i] * kPi / 180 - (allPass - w * delay)));
    }
    EXPECT_LT(worstDelay, 1e-4) << "pole " << c.Pole << ", delay " << c.Delay; // samples
    EXPECT_LT(worstPhase, 1e-5) << "pole " << c.Pole << ", delay " << c.Delay; // radians
  }
}

} // namespace
