// Sound strength against its closed form: a direct impulse of amplitude a
// and reflections r_i far enough apart that no band filter's ringing joins
// them give G = 10 lg((a^2 + sum r_i^2) / a^2) - 20 lg(D / 10) in the
// broadband response and in every band the direct sound's window can
// resolve.
#include "analysis/SoundStrength.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
constexpr double kRate = 48000;

struct TSyntheticRoom {
  double Direct = 0.5;
  std::vector<double> Reflections{0.3, 0.25, 0.2, 0.15, 0.1, 0.08, 0.05, 0.03};
  std::vector<float> Response() const {
    std::vector<float> x(static_cast<std::size_t>(1.2 * kRate), 0.0f);
    x[static_cast<std::size_t>(0.1 * kRate)] = static_cast<float>(Direct);
    for (std::size_t i = 0; i < Reflections.size(); ++i)
      x[static_cast<std::size_t>((0.13 + 0.1 * static_cast<double>(i)) * kRate)] =
          static_cast<float>(Reflections[i]);
    return x;
  }
  double G(double DistanceM) const {
    double tail = 0;
    for (const double r : Reflections)
      tail += r * r;
    return 10 * std::log10((Direct * Direct + tail) / (Direct * Direct)) -
           20 * std::log10(DistanceM / 10);
  }
};

TEST(SoundStrength, MatchesTheClosedFormInTheBroadbandResponseAndTheBands) {
  const TSyntheticRoom room;
  const std::vector<float> response = room.Response();
  for (const double distance : {3.0, 5.0, 12.5}) {
    TRoomAnalysis analysis = AnalyzeRoom(response, kRate, {});
    AddSoundStrength(analysis, response, distance);
    int bands = 0;
    for (const TBandFigures& band : analysis.Bands) {
      ASSERT_TRUE(band.G) << band.Band.Label;
      if (band.Band.Broadband() || band.Band.LowerHz >= 2 / 0.006) {
        ASSERT_TRUE(band.G->Value) << band.Band.Label << ": " << band.G->Missing;
        EXPECT_NEAR(*band.G->Value, room.G(distance), 0.2) << band.Band.Label;
        ++bands;
      } else {
        EXPECT_THAT(band.G->Missing, ::testing::HasSubstr("under two periods"));
        EXPECT_THAT(band.Warnings, ::testing::Contains(::testing::StartsWith("G: ")));
      }
    }
    EXPECT_EQ(bands, 7); // broadband, 500 Hz ... 8 kHz (16 kHz included at 48 kHz)
  }
}

TEST(SoundStrength, NoneWhenAReflectionOutshinesTheDirectSound) {
  TSyntheticRoom room;
  room.Reflections[0] = 0.9;
  const std::vector<float> response = room.Response();
  TRoomAnalysis analysis = AnalyzeRoom(response, kRate, {});
  AddSoundStrength(analysis, response, 5);
  for (const TBandFigures& band : analysis.Bands) {
    ASSERT_TRUE(band.G);
    EXPECT_FALSE(band.G->Value);
    EXPECT_THAT(band.G->Missing, ::testing::HasSubstr("cannot be separated"));
  }
  EXPECT_THROW(AddSoundStrength(analysis, response, 2.9), std::invalid_argument);
}
} // namespace
