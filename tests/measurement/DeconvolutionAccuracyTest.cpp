#include <gtest/gtest.h>

#include "AccuracyHarness.h"

using accuracy::MeasureRoom;
using accuracy::TExcitation;

TEST(DeconvolutionAccuracy, QuietPathRecoversTheRoom) {
  struct Case {
    TExcitation type;
    double bound; // dB
  };
  // A sweep through a quiet path must come back far better than -60 dB; the
  // random excitations have spectral dips that the division amplifies.
  for (const Case& c : {Case{TExcitation::log, -100}, Case{TExcitation::lin, -100},
                        Case{TExcitation::mls, -90}, Case{TExcitation::noise, -80}}) {
    const double error = MeasureRoom(c.type, -120, 1);
    std::printf("%s at -120 dBFS: %.1f dB\n", accuracy::Name(c.type), error);
    EXPECT_LT(error, c.bound) << accuracy::Name(c.type);
  }
}

TEST(DeconvolutionAccuracy, AveragingGainsAboutThreeDecibelsPerDoubling) {
  const double one = MeasureRoom(TExcitation::log, -60, 1);
  const double four = MeasureRoom(TExcitation::log, -60, 4);
  std::printf("log at -60 dBFS: 1 rep %.1f dB, 4 reps %.1f dB\n", one, four);
  EXPECT_LT(one, -55);
  // Ideal is 6 dB for two doublings; ask for most of it.
  EXPECT_LT(four, one - 4.5);
  EXPECT_GT(four, one - 7.5);
}
