// The STI against closed forms and hand computations:
//  - a unit impulse transmits every modulation whole: STI 1.000;
//  - the seven octave-centre sines under one exponential decay of T have
//    m(F) = 1 / sqrt(1 + (2 pi F T / 13.82)^2) in every band, times the
//    noise factor 1 / (1 + 10^(-SNR / 10)); with the same m in every band
//    the weights sum to 1.381 - 0.381 = 1, so the STI is the mean TI over
//    the fourteen frequencies, computed here on its own;
//  - the masking by the band below, worked out by hand;
//  - every category edge; the refusals and the m > 1.3 warning.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/OctaveBands.h"
#include "analysis/SpeechTransmission.h"
#include "analysis/StiCategory.h"
#include "analysis/StiClosedForm.h"
#include "analysis/StiIndex.h"

namespace {
using ::testing::HasSubstr;

std::string Shown(double Sti) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", Sti);
  return text;
}

std::vector<float> UnitImpulse(double Rate, double LengthS, std::size_t At) {
  std::vector<float> h(static_cast<std::size_t>(std::llround(LengthS * Rate)), 0.0f);
  h[At] = 1;
  return h;
}

TEST(SpeechTransmission, UnitImpulseTransmitsEverything) {
  struct TCase {
    double Rate;
    std::size_t At;
  };
  for (const TCase& c : {TCase{44100, 0}, TCase{48000, 0}, TCase{44100, 3000}, TCase{48000, 123},
                         TCase{96000, 500}}) {
    SCOPED_TRACE(c.Rate);
    const TSpeechTransmission sti =
        AnalyzeSpeechTransmission(UnitImpulse(c.Rate, 2, c.At), c.Rate, {});
    EXPECT_EQ(Shown(sti.Figures.Sti), "1.000");
    EXPECT_EQ(sti.Figures.Category, "A+");
    for (const TStiBand& band : sti.Figures.Bands)
      EXPECT_DOUBLE_EQ(band.Mti, 1) << band.Label;
    EXPECT_FALSE(sti.Figures.LevelCorrections);
    EXPECT_TRUE(sti.Figures.Warnings.empty());
  }
}

TEST(SpeechTransmission, ExponentialDecayMatchesTheClosedForm) {
  for (const double rate : {44100.0, 48000.0})
    for (const double t : {0.3, 0.5, 1.0, 2.0, 4.0})
      for (const double snr : {double(INFINITY), 15.0, 0.0}) {
        SCOPED_TRACE("rate " + std::to_string(rate) + " T " + std::to_string(t) + " SNR " +
                     std::to_string(snr));
        // Long enough for the decay to sink 70 dB before the end.
        const std::vector<float> h = DecayingSines(rate, t, std::max(2.0, 1.2 * t + 0.1), 0.05);
        TStiLevels levels;
        levels.SnrDb = snr;
        const TSpeechTransmission sti = AnalyzeSpeechTransmission(h, rate, levels);
        EXPECT_NEAR(sti.Figures.Sti, ClosedFormSti(t, snr), 0.003);
        for (const TStiBand& band : sti.Figures.Bands)
          EXPECT_EQ(band.SnrDb, snr);
      }
}

// One band below the masked one at a total (speech and noise, 3 dB less
// each) of 60, 65 and 105 dB, one in each slope of the rule; the masked
// band holds speech of 60 dB and noise of 40 dB, m = 1 before correction:
//   L = 60:  amdB = 0.5 60 - 65     = -35,   Iam = 10^2.5
//   L = 65:  amdB = 1.8 65 - 146.9  = -29.9, Iam = 10^3.51
//   L = 105: amdB = -10,                     Iam = 10^9.5
//   m' = 10^6 / (10^6 + 10^4 + Iam + 10^2.7), the threshold of 250 Hz 27 dB.
// Masking from the speech alone (57 dB) or amdB = L - 10 above 100 dB
// would miss these.
TEST(SpeechTransmission, MaskingByTheBandBelow) {
  struct TCase {
    double BelowDb, Expected;
  };
  for (const TCase& c : {TCase{60, 0.9892983491982595}, TCase{65, 0.9864490275828212},
                         TCase{105, 0.0003161267481782167}}) {
    SCOPED_TRACE(c.BelowDb);
    TStiBandValues speech{}, noise{};
    speech.fill(60);
    noise.fill(40);
    speech[0] = noise[0] = c.BelowDb - 10 * std::log10(2.0);
    TStiMatrix whole{};
    for (auto& band : whole)
      band.fill(1);
    const TStiFigures figures = StiFromModulation(whole, {speech, noise, std::nullopt});
    for (const double m : figures.Bands[1].Mtf)
      EXPECT_NEAR(m, c.Expected, 1e-12 * c.Expected + 1e-15);
    EXPECT_TRUE(figures.LevelCorrections);
    EXPECT_NEAR(*figures.Bands[1].SnrDb, 20, 1e-12);
  }
}

TEST(SpeechTransmission, MaskingSlopes) {
  struct TCase {
    double LevelDb, SlopeDb;
  };
  for (const TCase& c : {TCase{40, -45}, TCase{62.9, -33.55}, TCase{63, -33.5}, TCase{66.9, -26.48},
                         TCase{67, -26.3}, TCase{99.9, -9.85}, TCase{100, -10}, TCase{130, -10}}) {
    EXPECT_NEAR(MaskingSlopeDb(c.LevelDb), c.SlopeDb, 1e-9) << c.LevelDb;
  }
}

TEST(SpeechTransmission, CategoryEdges) {
  struct TCase {
    double Edge;
    const char *At, *Below;
  };
  for (const TCase& c :
       {TCase{0.36, "J", "U"}, TCase{0.40, "I", "J"}, TCase{0.44, "H", "I"}, TCase{0.48, "G", "H"},
        TCase{0.52, "F", "G"}, TCase{0.56, "E", "F"}, TCase{0.60, "D", "E"}, TCase{0.64, "C", "D"},
        TCase{0.68, "B", "C"}, TCase{0.72, "A", "B"}, TCase{0.76, "A+", "A"}}) {
    EXPECT_EQ(StiCategory(c.Edge), c.At) << c.Edge;
    EXPECT_EQ(StiCategory(c.Edge - 0.001), c.Below) << c.Edge;
    // A sum a rounding error short of the edge is shown, and judged, as the edge.
    EXPECT_EQ(StiCategory(c.Edge - 1e-12), c.At) << c.Edge;
  }
  EXPECT_EQ(StiCategory(0), "U");
  EXPECT_EQ(StiCategory(1), "A+");
}

// A uniform ratio gives STI = TI: 0 dB makes m = 0.5, TI = 0.5.
TEST(SpeechTransmission, UniformRatioGivesItsTransmissionIndex) {
  TStiMatrix whole{};
  for (auto& band : whole)
    band.fill(1);
  TStiLevels levels;
  levels.SnrDb = 0;
  EXPECT_NEAR(StiFromModulation(whole, levels).Sti, 0.5, 1e-12);
  levels.SnrDb = -20;
  EXPECT_NEAR(StiFromModulation(whole, levels).Sti, 0, 1e-12);
}

TEST(SpeechTransmission, ModulationAboveOnePointThreeIsInvalid) {
  struct TCase {
    double M;
    bool Invalid;
  };
  for (const TCase& c : {TCase{1.25, false}, TCase{1.31, true}}) {
    TStiMatrix measured{};
    for (auto& band : measured)
      band.fill(0.9);
    measured[4][6] = c.M;
    const TStiFigures figures = StiFromModulation(measured, {});
    EXPECT_EQ(figures.Bands[4].Mtf[6], 1);
    if (c.Invalid)
      EXPECT_THAT(figures.Warnings, ::testing::ElementsAre(HasSubstr("the 2k band at 2.5 Hz")));
    else
      EXPECT_TRUE(figures.Warnings.empty());
  }
}

TEST(SpeechTransmission, RefusesWhatItCannotMeasure) {
  struct TCase {
    double Rate, LengthS;
    std::size_t At;
    const char* Reason; // empty: accepted
  };
  for (const TCase& c : {TCase{22050, 2, 0, "at least 22.5 kHz"}, TCase{24000, 2, 0, ""},
                         TCase{48000, 1.71, 4800, ""}}) {
    SCOPED_TRACE(c.Rate);
    const std::vector<float> h = UnitImpulse(c.Rate, c.LengthS, c.At);
    if (*c.Reason == 0) {
      EXPECT_NO_THROW(AnalyzeSpeechTransmission(h, c.Rate, {}));
      continue;
    }
    try {
      AnalyzeSpeechTransmission(h, c.Rate, {});
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason));
    }
  }
  EXPECT_THROW(AnalyzeSpeechTransmission(std::vector<float>(96000, 0.0f), 48000, {}),
               std::runtime_error);
}

// The closed form of a decay of T cut off L seconds after its onset:
//   m(F) = |1 - e^(-(a + j w) L)| / |a + j w| * a / (1 - e^(-a L)),
// a = 13.82 / T, w = 2 pi F (the whole decay's as L grows), as STI.
double CutClosedFormSti(double T, double L) {
  const double a = 13.82 / T;
  double sum = 0;
  for (const double f : kStiModulationHz) {
    const std::complex<double> s(a, 2 * std::numbers::pi * f);
    const double m = std::abs(1.0 - std::exp(-s * L)) / std::abs(s) * a / (1 - std::exp(-a * L));
    sum += (std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0) + 15) / 30;
  }
  return sum / kStiModulations;
}

// A response shorter than 1.6 s after its onset is taken when it has died
// away before its end and refused when its end cut a decay short: exactly
// when the cut closed form differs from the whole one by the STI's last
// shown digit or more. Taken, it gives the whole decay's STI.
TEST(SpeechTransmission, ShortResponsesThatHaveEndedAreTaken) {
  constexpr double kRate = 48000, kStartS = 0.05;
  struct TCase {
    double T, AfterOnsetS, NoiseDb; // noise re the decay's start; -inf: none
    bool Taken;
  };
  const double none = -INFINITY;
  for (const TCase& c :
       {TCase{0.3, 1.0, none, true}, TCase{1.0, 1.0, none, true}, TCase{0.5, 1.0, -50, true},
        TCase{0.5, 0.4, -80, true}, TCase{4.0, 1.0, none, false}, TCase{2.0, 0.6, none, false},
        TCase{1.0, 0.3, -80, false}}) {
    SCOPED_TRACE("T " + std::to_string(c.T) + " after onset " + std::to_string(c.AfterOnsetS));
    // The closed forms agree to the shown digit exactly when it is taken.
    const double cutBy =
        std::abs(CutClosedFormSti(c.T, c.AfterOnsetS) - ClosedFormSti(c.T, INFINITY));
    EXPECT_EQ(cutBy < 0.0005, c.Taken) << cutBy;
    std::vector<float> h = DecayingSines(kRate, c.T, kStartS + c.AfterOnsetS, kStartS);
    if (std::isfinite(c.NoiseDb)) {
      // Seven sines of unit amplitude: a mean square of 3.5 at the start.
      std::mt19937 random(17);
      std::normal_distribution<double> noise(0, std::sqrt(3.5 * std::pow(10.0, c.NoiseDb / 10)));
      for (float& x : h)
        x += static_cast<float>(noise(random));
    }
    if (!c.Taken) {
      try {
        AnalyzeSpeechTransmission(h, kRate, {});
        ADD_FAILURE() << "taken";
      } catch (const std::invalid_argument& error) {
        EXPECT_THAT(error.what(), HasSubstr("is cut off while still decaying"));
      }
      continue;
    }
    const TSpeechTransmission sti = AnalyzeSpeechTransmission(h, kRate, {});
    EXPECT_NEAR(sti.Figures.Sti, ClosedFormSti(c.T, INFINITY), 0.003);
    ASSERT_FALSE(sti.Figures.Warnings.empty());
    EXPECT_THAT(sti.Figures.Warnings.front(), HasSubstr("less than 1.6 s, but has died away"));
  }
  // A unit impulse has ended at once.
  const TSpeechTransmission unit =
      AnalyzeSpeechTransmission(UnitImpulse(kRate, 0.5, 100), kRate, {});
  EXPECT_EQ(Shown(unit.Figures.Sti), "1.000");
  EXPECT_EQ(unit.Figures.Warnings.size(), 1u);
}

TEST(SpeechTransmission, LevelsMustComeComplete) {
  TStiMatrix whole{};
  TStiBandValues levels{};
  EXPECT_THROW(StiFromModulation(whole, {std::nullopt, levels, std::nullopt}),
               std::invalid_argument);
  EXPECT_THROW(StiFromModulation(whole, {levels, std::nullopt, 10.0}), std::invalid_argument);
}

// The default spectrum's A-weighted sum is the stated level; the bands keep
// their spacing.
TEST(SpeechTransmission, SpeechLevelSpreadOverTheBands) {
  const TStiBandValues bands = SpeechBandLevels(60);
  double weighted = 0;
  for (int32_t k = 0; k < kStiBands; ++k)
    weighted += std::pow(
        10.0, (bands[k] + AWeightingDB(FractionalOctaveBand(1, kStiBandIndices[k]).CenterHz)) / 10);
  EXPECT_NEAR(10 * std::log10(weighted), 60, 1e-9);
  EXPECT_NEAR(bands[1] - bands[2], 0.5, 1e-12);
  EXPECT_NEAR(bands[6] - bands[2], -24, 1e-12);
  // A-weighting's tabled values (IEC 61672-1, at the exact mid-band
  // frequencies) for 125 Hz and 8 kHz.
  EXPECT_NEAR(AWeightingDB(FractionalOctaveBand(1, -3).CenterHz), -16.1, 0.05);
  EXPECT_NEAR(AWeightingDB(FractionalOctaveBand(1, 3).CenterHz), -1.1, 0.05);
  EXPECT_NEAR(AWeightingDB(1000), 0, 0.01);
}
} // namespace
