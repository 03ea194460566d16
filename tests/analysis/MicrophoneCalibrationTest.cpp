// Calibration files: the reader against hand-written files, the
// interpolation against its closed form, and the correction against a room
// whose response is known in closed form (support/ShapedRoom.h).
#include "analysis/MicrophoneCalibration.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "analysis/FrequencyResponse.h"
#include "analysis/MicrophoneCorrection.h"
#include "support/ShapedRoom.h"

namespace {
TMicrophoneCalibration Parsed(const std::string& Text) {
  std::istringstream in(Text);
  return ParseMicrophoneCalibration(in, "mic.txt");
}

TEST(MicrophoneCalibration, ReadsPointsSeparatorsPhaseAndBothHeaderStyles) {
  const TMicrophoneCalibration sens =
      Parsed("\"Sens Factor =-1.378dB, SERNO: 7000001\"\r\n20\t-1.5\r\n1000, 0\r\n20000 2.25\r\n");
  EXPECT_EQ(sens.Frequencies, (std::vector<double>{20, 1000, 20000}));
  EXPECT_EQ(sens.LevelsDB, (std::vector<double>{-1.5, 0, 2.25}));
  EXPECT_TRUE(sens.PhasesDeg.empty());
  ASSERT_TRUE(sens.SensFactorDB);
  EXPECT_DOUBLE_EQ(*sens.SensFactorDB, -1.378);
  EXPECT_FALSE(sens.SensitivityDBV);

  const TMicrophoneCalibration dbv = Parsed("*1000Hz -38.6\nFreq dB Phase\n\n10 1 -5\n100 2 7.5\n");
  ASSERT_TRUE(dbv.SensitivityDBV);
  EXPECT_DOUBLE_EQ(*dbv.SensitivityDBV, -38.6);
  EXPECT_EQ(dbv.PhasesDeg, (std::vector<double>{-5, 7.5}));
  EXPECT_NE(CalibrationSummary(dbv).find("*1000Hz -38.6"), std::string::npos);
}

TEST(MicrophoneCalibration, RefusesNamingTheLine) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"\"header only\"\n\n* nothing else\n", "holds no point"},
      {"* h\n100 1\n100 2\n", "line 3 (\"100 2\")"},
      {"100 1\n50 2\n", "line 2 (\"50 2\"): the frequency does not increase"},
      {"100 1\n200 nan\n", "line 2 (\"200 nan\"): \"nan\" is not a finite value"},
      {"100 1\n200 inf 3\n", "line 2"},
      {"100 1\n200\n", "line 2 (\"200\"): a point needs a frequency and a level"},
      {"100 1\n200 1x\n", "line 2 (\"200 1x\"): \"1x\" is not a number"},
      {"0 1\n", "line 1 (\"0 1\"): a frequency must be above 0 Hz"},
  };
  for (const auto& c : cases) {
    try {
      Parsed(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EMicrophoneCalibrationError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Expected), std::string::npos)
          << error.what() << " lacks " << c.Expected;
    }
  }
}

TEST(MicrophoneCalibration, InterpolatesLinearlyInDBOverLogFrequencyAndHoldsTheEnds) {
  const TMicrophoneCalibration calibration = Parsed("100 0 0\n1000 10 90\n10000 4 0\n");
  const struct {
    double Hz, DB, Deg;
  } cases[] = {{1, 0, 0},
               {100, 0, 0},
               {std::sqrt(10.0) * 100, 5, 45},
               {1000, 10, 90},
               {2000, 10 - 6 * std::log10(2.0), 90 - 90 * std::log10(2.0)},
               {10000, 4, 0},
               {96000, 4, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(CalibrationLevelDB(calibration, c.Hz), c.DB, 1e-12) << c.Hz;
    EXPECT_NEAR(CalibrationPhaseDeg(calibration, c.Hz), c.Deg, 1e-12) << c.Hz;
  }
}

// Smoothed to 1/24 octave, the room divided by a file of its own shape is
// flat at 0 dB; and the minimum phase keeps the result causal: next to
// nothing arrives before the room's delay.
TEST(MicrophoneCorrection, ARoomDividedByAFileOfItsShapeIsFlatAndCausal) {
  const ShapedRoom::TRoom room;
  for (const char* header : {ShapedRoom::kSensFactorHeader, ShapedRoom::kSensitivityHeader}) {
    const TMicrophoneCalibration calibration = Parsed(room.CalibrationText(header));
    const std::vector<double> impulse = room.Impulse(32768);
    std::vector<float> response(impulse.begin(), impulse.end());
    DivideOutMicrophone(response, room.Rate, calibration);

    TResponseSettings settings;
    settings.View.Smoothing = {TSmoothingMode::smOctaveFraction, 24};
    settings.View.From = 20;
    settings.View.To = 20000;
    const TFrequencyResponse corrected = ComputeFrequencyResponse(response, room.Rate, settings);
    const TFrequencyResponse raw = ComputeFrequencyResponse(
        std::vector<float>(impulse.begin(), impulse.end()), room.Rate, settings);
    double worst = 0, rawWorst = 0;
    for (std::size_t i = 0; i < corrected.MagnitudeDB.size(); ++i) {
      worst = std::max(worst, std::abs(corrected.MagnitudeDB[i]));
      rawWorst = std::max(rawWorst, std::abs(raw.MagnitudeDB[i]));
    }
    EXPECT_LT(worst, 0.1) << header;
    EXPECT_GT(rawWorst, 2.9) << "the room is not shaped";

    double early = 0, total = 0;
    for (std::size_t n = 0; n < response.size(); ++n) {
      const double e = double{response[n]} * response[n];
      total += e;
      if (n + 2 < room.Delay) early += e;
    }
    EXPECT_LT(10 * std::log10(early / total), -60) << header;
  }
}

// A file's phase is used as it stands: a pure delay of 40 samples in the
// file moves the response 40 samples earlier.
TEST(MicrophoneCorrection, UsesTheFilesPhaseWhenItGivesOne) {
  constexpr double kRate = 48000;
  std::ostringstream text;
  text.precision(12);
  for (double hz = 1; hz <= 24000; hz *= std::pow(2.0, 1.0 / 48))
    text << hz << " 0 " << -360 * hz * 40 / kRate << '\n';
  const TMicrophoneCalibration calibration = Parsed(text.str());
  std::vector<float> response(8192, 0.0f);
  response[200] = 1;
  DivideOutMicrophone(response, kRate, calibration);
  const auto peak = std::max_element(response.begin(), response.end(),
                                     [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_EQ(peak - response.begin(), 160);
  EXPECT_GT(*peak, 0.95f);
}
} // namespace
