// analyze --distance: G in the table and the JSON, as the closed form of a
// direct impulse and one reflection gives it; nothing of G without it.
#include <cmath>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
TEST(CliSoundStrength, DistanceAddsGAndNothingElseDoes) {
  TScratchFolder folder;
  std::vector<float> response(48000, 0.0f);
  response[4800] = 0.5f;  // direct sound at 100 ms
  response[9600] = 0.25f; // a reflection 100 ms later
  WriteWithSndfile(folder / "room.wav", response, 48000);
  const double g = 10 * std::log10((0.25 + 0.0625) / 0.25) - 20 * std::log10(5.0 / 10);

  const TCliRun json =
      RunCli({"analyze", "--format", "json", "--distance", "5", "room.wav"}, folder.Path());
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  std::smatch broadband;
  ASSERT_TRUE(std::regex_search(json.Out, broadband, std::regex("\"g_db\": ([-0-9.]+)")));
  EXPECT_NEAR(std::stod(broadband[1]), g, 0.01);
  EXPECT_THAT(json.Out, HasSubstr("\"g_db\": null"));
  EXPECT_THAT(json.Out, HasSubstr("G: the direct sound cannot be separated in this band"));

  const TCliRun table = RunCli({"analyze", "--distance", "5", "room.wav"}, folder.Path());
  EXPECT_THAT(table.Out, HasSubstr("INR dB  G dB"));
  const TCliRun plain = RunCli({"analyze", "--format", "json", "room.wav"}, folder.Path());
  EXPECT_THAT(plain.Out, Not(HasSubstr("g_db")));
  const TCliRun near = RunCli({"analyze", "--distance", "2", "room.wav"}, folder.Path());
  EXPECT_EQ(near.ExitCode, 2);
  EXPECT_THAT(near.Err, HasSubstr("--distance"));
}
} // namespace
