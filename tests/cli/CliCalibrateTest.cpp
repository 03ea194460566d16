// "calibrate" on the simulated device acting as a calibrator: the
// full-scale level is the calibrator's minus the tone's peak, read back from
// the JSON, and each refusal says what it found.
#include <cmath>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
// The number after "Key": in a flat JSON object.
double JsonValue(const std::string& Json, const std::string& Key) {
  std::smatch match;
  const std::regex pattern("\"" + Key + "\": ([-+0-9.eE]+)");
  EXPECT_TRUE(std::regex_search(Json, match, pattern)) << Key << " missing in " << Json;
  return match.empty() ? NAN : std::stod(match[1]);
}

TEST(CliCalibrate, FullScaleIsTheCalibratorsLevelMinusTheTonesPeak) {
  TScratchFolder folder;
  for (int level = -60; level <= -1; level += (level < -10 ? 7 : 3)) {
    for (const char* calibrator : {"94", "114"}) {
      const TCliRun run = RunCli({"calibrate", "--level", calibrator, "--seconds", "2", "--json",
                                  "--sim-input-tone", "1000," + std::to_string(level)},
                                 folder.Path());
      ASSERT_EQ(run.ExitCode, 0) << level << ": " << run.Err;
      EXPECT_NEAR(JsonValue(run.Out, "input_full_scale_db_spl"), std::stod(calibrator) - level,
                  0.01)
          << level;
      EXPECT_NEAR(JsonValue(run.Out, "level_dbfs"), level, 0.01);
      EXPECT_NEAR(JsonValue(run.Out, "frequency_hz"), 1000, 0.01);
      EXPECT_LT(JsonValue(run.Out, "steadiness_db"), 0.2);
    }
  }
  const TCliRun text =
      RunCli({"calibrate", "--level", "94", "--sim-input-tone", "1000,-20"}, folder.Path());
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_THAT(text.Out, HasSubstr("Input 0 (Loopback In 1): full scale 114.0 dB SPL\n"));
}

TEST(CliCalibrate, RefusesWhatIsNoCalibrator) {
  TScratchFolder folder;
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* Expected;
  } cases[] = {
      {{"--sim-noise", "-200"}, 1, "The input is silent"},
      {{}, 1, "No tone is heard"},
      {{"--sim-input-tone", "1200,-20"}, 1, "not near 1 kHz (found 1200.0 Hz at -20.00 dBFS"},
      {{"--sim-input-tone", "1000,-20", "--sim-noise", "-40"}, 1, "The tone is not alone"},
      {{"--sim-input-tone", "1000"}, 2, "no input tone: give FREQ,LEVEL"},
      {{"--sim-input-tone", "1000,3"}, 2, "at most 0 dBFS"},
      {{"--sim-input-tone", "30000,-20"}, 1, "below half the rate"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"calibrate", "--level", "94", "--seconds", "1"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.Code) << c.Expected << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Expected));
    EXPECT_EQ(run.Out, "");
  }
  const TCliRun missing = RunCli({"calibrate", "--sim-input-tone", "1000,-20"}, folder.Path());
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_THAT(missing.Err, HasSubstr("--level"));
}
} // namespace
