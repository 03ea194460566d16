// Band arithmetic against IEC 61260-1: exact mid-band frequencies of the
// base-10 system and the nominal labels.
#include <cmath>

#include <gtest/gtest.h>

#include "analysis/DistortionCentres.h"
#include "analysis/OctaveBands.h"

TEST(OctaveBands, ThirdOctavesAreExactBaseTenFrequencies) {
  const char* const labels[] = {"25",   "31.5",  "40",   "50",    "63",   "80",    "100", "125",
                                "160",  "200",   "250",  "315",   "400",  "500",   "630", "800",
                                "1k",   "1.25k", "1.6k", "2k",    "2.5k", "3.15k", "4k",  "5k",
                                "6.3k", "8k",    "10k",  "12.5k", "16k",  "20k"};
  const std::vector<TOctaveBand> bands = NominalBands(TBandSet::bsThirdOctave);
  ASSERT_EQ(bands.size(), std::size(labels));
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const int x = static_cast<int>(i) - 16;
    EXPECT_EQ(bands[i].Label, labels[i]);
    EXPECT_DOUBLE_EQ(bands[i].CenterHz, 1000 * std::pow(10.0, x / 10.0)) << labels[i];
    // Edges a sixth of an octave (base 10) either side.
    EXPECT_NEAR(bands[i].UpperHz / bands[i].LowerHz, std::pow(10.0, 0.1), 1e-12);
    EXPECT_NEAR(bands[i].LowerHz * bands[i].UpperHz, bands[i].CenterHz * bands[i].CenterHz,
                1e-9 * bands[i].CenterHz * bands[i].CenterHz);
  }
}

TEST(OctaveBands, OctavesAreEveryThirdThirdOctave) {
  const char* const labels[] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
  const std::vector<TOctaveBand> octaves = NominalBands(TBandSet::bsOctave);
  ASSERT_EQ(octaves.size(), std::size(labels));
  for (std::size_t i = 0; i < octaves.size(); ++i) {
    const TOctaveBand third = FractionalOctaveBand(3, 3 * octaves[i].Index);
    EXPECT_EQ(octaves[i].Label, labels[i]);
    EXPECT_EQ(third.Label, labels[i]);
    EXPECT_NEAR(octaves[i].CenterHz, third.CenterHz, 1e-9 * third.CenterHz);
    EXPECT_NEAR(octaves[i].UpperHz / octaves[i].LowerHz, std::pow(10.0, 0.3), 1e-12);
  }
  EXPECT_TRUE(NominalBands(TBandSet::bsBroadband).empty());
  EXPECT_TRUE(BroadbandBand().Broadband());
  EXPECT_EQ(BroadbandBand().Label, "broadband");
}

// Outside the nominal range the standard's series goes on (25 kHz, not
// the rounded 25.1 kHz), and the distortion table's centres carry the same
// labels.
TEST(OctaveBands, LabelsOutsideTheNominalRange) {
  const struct {
    int32_t Fraction, Index;
    const char* Label;
  } cases[] = {{3, -17, "20"},   {3, -18, "16"},  {3, -21, "8"},  {3, 14, "25k"},
               {3, 15, "31.5k"}, {1, 5, "31.5k"}, {3, 18, "63k"}, {3, 20, "100k"}};
  for (const auto& c : cases)
    EXPECT_EQ(FractionalOctaveBand(c.Fraction, c.Index).Label, c.Label)
        << "1/" << c.Fraction << " octave " << c.Index;
  for (int32_t x = -30; x <= 25; ++x)
    EXPECT_EQ(FractionalOctaveBand(3, x).Label, ThirdOctaveCentre(x).Label) << x;
}
