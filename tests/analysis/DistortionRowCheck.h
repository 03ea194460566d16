#pragma once
// One row of distortion figures (a fundamental frequency: H1, each harmonic
// re H1, THD) held against the polynomial's closed forms; shared by the
// analysis tests and the command's.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "PolynomialHarmonics.h"

struct TDistortionRow {
  double Frequency = 0.0;
  double H1Db = 0.0;
  std::vector<double> HarmonicDb; // H2 ... HK re H1, NaN where not excited
  double ThdPercent = 0.0;
};

// Harmonic k must be NaN where k f lies above Stop, THD where 2 f does.
// Values are compared from 100 Hz to Clean (within 0.1 dB; H1 scaled by
// Scale, the result file's normalisation); a harmonic the polynomial lacks
// must lie 100 dB below H1.
inline void ExpectRowFollowsThePolynomial(const TDistortionRow& Row, const TChainDevice& Device,
                                          double Rate, double Stop, double Clean,
                                          double Scale = 1.0) {
  using namespace polynomial;
  const double f = Row.Frequency;
  const double h1 = std::abs(Expected(Device, 1, f, Rate)) * Scale;
  const bool read = f >= 100.0 && f <= Clean;
  if (read) {
    EXPECT_NEAR(Row.H1Db, 20.0 * std::log10(h1), 0.1) << f;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < Row.HarmonicDb.size(); ++i) {
    const int k = static_cast<int>(i) + 2;
    const double level = Row.HarmonicDb[i];
    if (k * f > Stop) {
      EXPECT_TRUE(std::isnan(level)) << "H" << k << " at " << f;
      continue;
    }
    const double hk = std::abs(Expected(Device, k, f, Rate)) * Scale;
    sum += hk * hk;
    if (!read) continue;
    if (hk == 0.0)
      EXPECT_LT(level, -100.0) << "H" << k << " at " << f;
    else
      EXPECT_NEAR(level, 20.0 * std::log10(hk / h1), 0.1) << "H" << k << " at " << f;
  }
  if (2 * f > Stop) {
    EXPECT_TRUE(std::isnan(Row.ThdPercent)) << f;
  } else if (read) {
    EXPECT_NEAR(Row.ThdPercent / (100.0 * std::sqrt(sum) / h1), 1.0, 0.012) << f; // 0.1 dB
  }
}
