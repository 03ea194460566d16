// The average of several responses' figures against hand computations:
// arithmetic means, the ISO 3382-2 deviations worked out here from the
// formula's numbers, figures some responses lack, and bands only some have.
#include <cmath>

#include <gtest/gtest.h>

#include "analysis/RoomAverage.h"

namespace {
TBandFigures Figures(const TOctaveBand& Band, std::optional<double> T20, double T30, double C80) {
  TBandFigures b;
  b.Band = Band;
  b.T20 = T20 ? TRoomFigure::Of(*T20) : TRoomFigure::None("too little INR");
  b.T30 = TRoomFigure::Of(T30);
  b.C80 = TRoomFigure::Of(C80);
  return b;
}

TRoomAnalysis Analysis(std::vector<TBandFigures> Bands) {
  TRoomAnalysis a;
  a.Rate = 48000;
  a.Bands = std::move(Bands);
  return a;
}
} // namespace

TEST(RoomAverage, MeansAndDeviationsByHand) {
  const TOctaveBand broadband = BroadbandBand(), k1 = FractionalOctaveBand(1, 0),
                    k8 = FractionalOctaveBand(1, 3), third = FractionalOctaveBand(3, 0);
  // Three responses; the second lacks T20 at 1 kHz, the third has the 8 kHz band.
  const TRoomAnalysis a = Analysis({Figures(broadband, 1.0, 1.1, 2), Figures(k1, 0.8, 0.9, 1)});
  const TRoomAnalysis b =
      Analysis({Figures(broadband, 1.2, 1.3, 4), Figures(k1, std::nullopt, 1.2, 3)});
  const TRoomAnalysis c = Analysis(
      {Figures(broadband, 1.4, 1.5, 6), Figures(k8, 0.5, 0.6, 0), Figures(k1, 1.0, 1.2, 5)});
  const TRoomAnalysis* all[] = {&a, &b, &c};
  const TRoomAverage average = AverageRoomAnalyses(all);
  EXPECT_EQ(average.Count, 3);
  ASSERT_EQ(average.Bands.size(), 3u);
  // Broadband first, then ascending, though the third lists 8k before 1k.
  EXPECT_EQ(average.Bands[0].Mean.Band.Label, "broadband");
  EXPECT_EQ(average.Bands[1].Mean.Band.Label, "1k");
  EXPECT_EQ(average.Bands[2].Mean.Band.Label, "8k");

  const TAveragedBand& bb = average.Bands[0];
  EXPECT_NEAR(*bb.Mean.T20.Value, 1.2, 1e-12);
  EXPECT_NEAR(*bb.Mean.C80.Value, 4, 1e-12);
  EXPECT_FALSE(bb.T20Sd.Value) << "no bandwidth, no deviation";
  EXPECT_FALSE(bb.Mean.Edt.Value) << "no response has EDT";

  // 1 kHz: T20 of the two that have it, (0.8 + 1.0) / 2 = 0.9, N = 2,
  // B = 710 Hz: 0.88 * 0.9 * sqrt(1.19 / (2 * 710 * 0.9)) = 0.0241676.
  const TAveragedBand& k = average.Bands[1];
  EXPECT_EQ(k.Count, 3);
  EXPECT_NEAR(*k.Mean.T20.Value, 0.9, 1e-12);
  EXPECT_NEAR(*k.T20Sd.Value, 0.0241676, 1e-6);
  // T30 (0.9 + 1.2 + 1.2) / 3 = 1.1, N = 3: 0.55 * 1.1 * sqrt(1.152 / (3 * 710 * 1.1)) = 0.0134151.
  EXPECT_NEAR(*k.Mean.T30.Value, 1.1, 1e-12);
  EXPECT_NEAR(*k.T30Sd.Value, 0.0134151, 1e-6);
  ASSERT_EQ(k.Mean.Warnings.size(), 1u);
  EXPECT_EQ(k.Mean.Warnings[0], "T20: the mean of the 2 of 3 responses that have it");

  EXPECT_EQ(average.Bands[2].Count, 1);
  EXPECT_NEAR(*average.Bands[2].Mean.T30.Value, 0.6, 1e-12);
  // A third octave's B is 0.23 f_c: at 1 kHz, T20 1 s, N 4,
  // 0.88 * sqrt(1.19 / (4 * 230)) = 0.0316492.
  EXPECT_NEAR(*T20StandardDeviation(1.0, 4, third).Value, 0.0316492, 1e-6);
}
