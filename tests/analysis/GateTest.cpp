#include "analysis/Gate.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ResponseOracles.h"
#include "analysis/FrequencyResponse.h"
#include "analysis/ResponseErrors.h"

namespace {
using namespace ResponseOracles;

// A gate from 1 ms to 5 ms, rising over 1 ms and falling over 2 ms.
TEST(Gate, WeighsWithHalfHannFades) {
  const TGate gate{1, 4, 1, 2};
  struct TPoint {
    double Ms, Weight;
  };
  const TPoint points[] = {
      {0.5, 0},                               // before the start
      {1.0, 0},                               // the fade-in starts at 0
      {1.25, std::pow(std::sin(kPi / 8), 2)}, // sin^2(pi/2 * 1/4)
      {1.5, 0.5},                             // half way up
      {2.0, 1},
      {2.9, 1},   // between the fades
      {4.0, 0.5}, // half way down the 2 ms fade-out
      {5.0, 0},
      {6.0, 0}, // from the end on
  };
  for (const TPoint& p : points)
    EXPECT_NEAR(GateWeight(gate, p.Ms / 1000), p.Weight, 1e-12) << p.Ms << " ms";
  // Without fades the edges are hard: the start passes, the end does not.
  const TGate hard{1, 4, 0, 0};
  EXPECT_EQ(GateWeight(hard, 0.000999), 0.0);
  EXPECT_EQ(GateWeight(hard, 0.001), 1.0);
  EXPECT_EQ(GateWeight(hard, 0.004999), 1.0);
  EXPECT_EQ(GateWeight(hard, 0.005), 0.0);
  EXPECT_DOUBLE_EQ(GateLowestFrequency(gate), 250.0);
}

// The gated response keeps its time origin and ends with the gate.
TEST(Gate, KeepsTheTimeOrigin) {
  std::vector<double> x(1000, 1.0);
  const TDoubleArray gated = GatedResponse(x, 10000, {10, 20, 0, 0}); // samples 100 ... 299
  ASSERT_EQ(gated.size(), 301u);
  EXPECT_EQ(gated[99], 0.0);
  EXPECT_EQ(gated[100], 1.0);
  EXPECT_EQ(gated[299], 1.0);
  EXPECT_EQ(gated[300], 0.0);
  // A gate beyond the end is cut to the response.
  EXPECT_EQ(GatedResponse(x, 10000, {50, 100, 0, 0}).size(), 1000u);
  EXPECT_THROW(GatedResponse(x, 10000, {100, 5, 0, 0}), EResponseInputError);
}

TEST(Gate, RefusesGatesThatPassNothing) {
  const TGate bad[] = {
      {-1, 5, 0, 0}, {0, 0, 0, 0}, {0, -2, 0, 0}, {0, 5, -1, 0}, {0, 5, 3, 3}, {NAN, 5, 0, 0},
  };
  for (const TGate& gate : bad)
    EXPECT_THROW(CheckGate(gate), EResponseSettingsError)
        << gate.StartMs << " " << gate.LengthMs << " " << gate.FadeInMs << " " << gate.FadeOutMs;
  EXPECT_NO_THROW(CheckGate({0, 5, 2.5, 2.5}));
}

// A loudspeaker-like direct sound (a resonance that has decayed by 70 dB
// within the gate) and a reflection after it. Ungated, the reflection's
// ripple is there; gated before the reflection, the response is the direct
// sound's closed form above 1 / gate length.
TEST(Gate, RemovesTheRippleOfAReflectionAboveItsLowestFrequency) {
  constexpr double kRate = 48000;
  struct TRoom {
    TResonance Direct;
    double ArrivalMs, ReflectionGain, ReflectionMs;
    TGate Gate;
  };
  const TRoom rooms[] = {
      {{0.95, 3000}, 10, 0.5, 5, {9, 5, 0.5, 0.5}},
      {{0.9, 1500}, 3, -0.7, 3, {2.5, 3, 0.4, 0.6}},
      {{0.96, 6000}, 20, 0.3, 8, {19.5, 7.5, 0.3, 2}},
  };
  for (const TRoom& room : rooms) {
    const std::vector<double> direct = room.Direct.Impulse(kRate);
    const auto arrival = static_cast<std::size_t>(room.ArrivalMs / 1000 * kRate);
    const auto lag = static_cast<std::size_t>(room.ReflectionMs / 1000 * kRate);
    std::vector<double> h(arrival + lag + direct.size(), 0.0);
    for (std::size_t n = 0; n < direct.size(); ++n) {
      h[arrival + n] += direct[n];
      h[arrival + lag + n] += room.ReflectionGain * direct[n];
    }
    // The direct sound's decay inside the gate: below -70 dB at the fade-out.
    const double fadeOutMs = room.Gate.StartMs + room.Gate.LengthMs - room.Gate.FadeOutMs;
    ASSERT_LT(std::pow(room.Direct.Radius, (fadeOutMs - room.ArrivalMs) / 1000 * kRate), 3e-4);

    const auto deviation = [&](const std::optional<TGate>& Gate) {
      TResponseSettings settings;
      settings.Gate = Gate;
      settings.View.From = GateLowestFrequency(room.Gate);
      const TFrequencyResponse response = ComputeFrequencyResponse(ToFloat(h), kRate, settings);
      double worst = 0;
      for (std::size_t i = 0; i < response.FrequencyHz.size(); ++i) {
        const double f = response.FrequencyHz[i];
        const double expected = 10 * std::log10(std::norm(room.Direct.At(f, kRate)));
        worst = std::max(worst, std::abs(response.MagnitudeDB[i] - expected));
      }
      return std::pair{worst, response.GateLowestFrequency};
    };
    const auto [ungated, noLimit] = deviation(std::nullopt);
    const auto [gated, limit] = deviation(room.Gate);
    const double ripple =
        20 * std::log10((1 + std::abs(room.ReflectionGain)) / (1 - std::abs(room.ReflectionGain)));
    EXPECT_GT(ungated, ripple / 2 * 0.9) << "the reflection at " << room.ReflectionMs << " ms";
    EXPECT_LT(gated, 0.01) << "the reflection at " << room.ReflectionMs << " ms";
    EXPECT_EQ(noLimit, 0.0);
    EXPECT_DOUBLE_EQ(limit, 1000 / room.Gate.LengthMs);
  }
}

} // namespace
