// How much of the deconvolution the finish step keeps, on recordings made
// here by direct convolution in double precision: a woofer (two 300 Hz
// low-passes and a 40 Hz high-pass, the audio EQ cookbook's biquads) that
// passes nothing of the sweep's last octaves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "measurement/FinishStep.h"
#include "signal/Generators.h"
#include "signal/SampleArrays.h"

namespace {
constexpr double kRate = 44100;
constexpr TFrame kExcitation = 16384;

// Runs X through a cookbook biquad of Q 1/sqrt(2) at F Hz.
void Biquad(std::vector<double>& X, double F, bool HighPass) {
  const double w = 2 * std::numbers::pi * F / kRate, alpha = std::sin(w) / std::sqrt(2.0);
  const double c = std::cos(w), a0 = 1 + alpha;
  const double b1 = (HighPass ? -(1 + c) : 1 - c) / a0, b0 = std::fabs(b1) / 2, b2 = b0;
  const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& v : X) {
    const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = v, y2 = y1, y1 = y;
    v = y;
  }
}

std::vector<double> Woofer() {
  std::vector<double> h(8192, 0.0);
  h[0] = 0.5;
  Biquad(h, 300, false);
  Biquad(h, 300, false);
  Biquad(h, 40, true);
  return h;
}

// The first R samples of X convolved with H, directly.
std::vector<float> Convolved(const TSingleArray& X, const std::vector<double>& H, TFrame R) {
  std::vector<float> y(static_cast<std::size_t>(R));
  for (std::size_t n = 0; n < y.size(); ++n) {
    double sum = 0;
    for (std::size_t k = 0; k < H.size() && k <= n; ++k)
      if (n - k < X.size()) sum += H[k] * X[n - k];
    y[n] = static_cast<float>(sum);
  }
  return y;
}
} // namespace

TEST(FinishStepLength, KeepsTheResponseUntilItHasDiedAway) {
  TTimeDomain sweep, recording, ir;
  for (TTimeDomain* d : {&sweep, &recording, &ir})
    d->Channels().Add();
  sweep.SetMaximumTime(kExcitation);
  GenerateLogSweep(sweep.Channels().Items(0), static_cast<float>(20 / kRate), 0.5f);
  const TSingleArray& x = sweep.Channels().Items(0).ChannelData;
  const std::vector<double> h = Woofer();
  // Where the woofer has fallen 100 dB below its peak, for good.
  double peak = 0;
  for (double v : h)
    peak = std::max(peak, std::fabs(v));
  TFrame decayed = 0;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (std::fabs(h[i]) > peak * 1e-5) decayed = static_cast<TFrame>(i) + 1;

  // The take ends, as the engine ends it, once the recording stays below
  // the noise peak; the sweep's abrupt end still rings through the woofer
  // for a while past the excitation.
  const std::vector<float> full = Convolved(x, h, kExcitation + Length(h));
  const auto endBelow = [&](float NoisePeak) {
    TFrame end = kExcitation + 1;
    for (TFrame i = kExcitation; i < Length(full); ++i)
      if (std::fabs(full[static_cast<std::size_t>(i)]) >= NoisePeak) end = i + 1;
    return end - kExcitation;
  };
  struct TCase {
    const char* What;
    TFrame Past;   // recorded samples past the excitation
    bool Longer;   // kept beyond them
    double Within; // dB, the response's error energy re its energy
  };
  const TCase cases[] = {
      {"noise peak -120 dB", endBelow(1e-6f), true, -100},
      // What rang on below -80 dB is missing from a recording otherwise free
      // of noise: its traces stand above the noise to the recording's end,
      // so all of it is kept.
      {"noise peak -80 dB", endBelow(1e-4f), true, -60},
      {"died away within the recording", 8192, false, -100},
  };
  TRecordingView view;
  TFinishOptions options;
  options.Normalize = false;
  TFinishStep finish(ir, view, options);
  for (const TCase& c : cases) {
    recording.SetMaximumTime(kExcitation + c.Past);
    std::copy_n(full.begin(), kExcitation + c.Past,
                recording.Channels().Items(0).ChannelData.begin());
    finish.Deconvolve({x, recording, 0, true});
    const TSingleArray& response = ir.Channels().Items(0).ChannelData;
    const auto length = static_cast<TFrame>(response.size());
    if (c.Longer) {
      EXPECT_GE(length, decayed) << c.What;
    } else {
      EXPECT_EQ(length, c.Past) << c.What << ": R - E when that suffices";
    }
    double error = 0, energy = 0;
    for (std::size_t i = 0; i < std::max(h.size(), response.size()); ++i) {
      const double want = i < h.size() ? h[i] : 0.0, got = i < response.size() ? response[i] : 0.0;
      error += (got - want) * (got - want);
      energy += want * want;
    }
    std::printf("%s: %lld samples recorded past the excitation, %lld kept (the woofer is 100 dB "
                "down after %lld), error %.1f dB\n",
                c.What, static_cast<long long>(c.Past), static_cast<long long>(length),
                static_cast<long long>(decayed), 10 * std::log10(error / energy));
    EXPECT_LT(10 * std::log10(error / energy), c.Within) << c.What << ": " << length << " samples";
  }
}
