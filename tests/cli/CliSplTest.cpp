// Absolute levels end to end: a unit room of gain 0.5 measured with the
// input's and the output's full scale lists, in dB SPL for V volts at the
// output, 120 + 20 lg 0.5 + 20 lg (V / full-scale volts) at every frequency,
// whether the result was normalised or not; what is missing for dB SPL is
// refused.
#include <cmath>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
class CliSpl : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<float> room(2048, 0.0f);
    room[0] = 0.5f;
    WriteWithSndfile(folder / "half.wav", room, 44100);
  }
  TCliRun Measure(const std::vector<std::string>& More, const std::string& Output) {
    std::vector<std::string> args{"measure",     "--quiet", "--sim-room",    "half.wav",
                                  "--sim-noise", "-200",    "--noise-floor", "0",
                                  "--bits",      "32"};
    args.insert(args.end(), More.begin(), More.end());
    args.push_back(Output);
    return RunCli(args, folder.Path());
  }
  TScratchFolder folder;
};

TEST_F(CliSpl, AUnitRoomOfHalfGainListsTheClosedForm) {
  const struct {
    std::vector<std::string> Measure;
    std::vector<std::string> Response;
    double Expected;
    const char* Note;
  } cases[] = {
      {{"--output-full-scale", "1.0"}, {"--volts", "1"}, 120 + 20 * std::log10(0.5), "for 1 V RMS"},
      {{"--output-full-scale", "1.0", "--no-normalize"},
       {"--volts", "1"},
       120 + 20 * std::log10(0.5),
       "output full scale 1 V RMS"},
      {{"--output-full-scale", "2"},
       {"--volts", "2.83"},
       120 + 20 * std::log10(0.5) + 20 * std::log10(2.83 / 2),
       "for 2.83 V RMS"},
      {{"--output-full-scale", "2"},
       {},
       120 + 20 * std::log10(0.5),
       "for the excitation's own level, a full-scale output"},
      {{}, {}, 120 + 20 * std::log10(0.5), "no output full scale recorded"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> measure{"--input-full-scale", "120"};
    measure.insert(measure.end(), c.Measure.begin(), c.Measure.end());
    const TCliRun measured = Measure(measure, "ir.wav");
    ASSERT_EQ(measured.ExitCode, 0) << measured.Err;
    std::vector<std::string> response{"response", "--spl", "--phase", "none",
                                      "--ppo",    "3",     "ir.wav"};
    response.insert(response.end(), c.Response.begin(), c.Response.end());
    const TCliRun listed = RunCli(response, folder.Path());
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_THAT(listed.Out, HasSubstr("* Level: dB SPL (re 20 uPa) "));
    EXPECT_THAT(listed.Out, HasSubstr(c.Note));
    const std::vector<double> levels = FrdLevels(listed.Out);
    ASSERT_GT(levels.size(), 25u);
    for (const double db : levels)
      EXPECT_NEAR(db, c.Expected, 0.01) << c.Note;
  }
}

TEST_F(CliSpl, TheRecordHoldsBothFullScales) {
  const TCliRun json =
      Measure({"--input-full-scale", "104.5", "--output-full-scale", "1.23", "--json"}, "ir.wav");
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_THAT(json.Out, HasSubstr("\"input_full_scale_db_spl\": 104.5, "
                                  "\"output_full_scale_v\": 1.23"));
  const TCliRun info = RunCli({"info", "ir.wav"}, folder.Path());
  EXPECT_THAT(info.Out,
              HasSubstr("; Input full scale: 104.5 dB SPL; Output full scale: 1.23 V RMS;"));
  const TCliRun none = Measure({"--json"}, "plain.wav");
  EXPECT_THAT(none.Out,
              HasSubstr("\"input_full_scale_db_spl\": null, \"output_full_scale_v\": null"));
}

TEST_F(CliSpl, RefusesWhatDBSplNeeds) {
  ASSERT_EQ(Measure({}, "plain.wav").ExitCode, 0);
  ASSERT_EQ(Measure({"--input-full-scale", "120"}, "input.wav").ExitCode, 0);
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* Expected;
  } cases[] = {
      {{"response", "--spl", "plain.wav"}, 1, "records no input full scale"},
      {{"response", "--spl", "--volts", "1", "input.wav"}, 1, "records no output full scale"},
      {{"response", "--volts", "1", "input.wav"}, 2, "give --spl too"},
      {{"measure", "--input-full-scale", "-3", "x.wav"}, 2, "--input-full-scale"},
      {{"measure", "--output-full-scale", "0", "x.wav"}, 2, "--output-full-scale"},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.Code) << c.Expected << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Expected));
  }
}

TEST(CliTone, PlaysForItsTimeAndRefusesAFrequencyAboveHalfTheRate) {
  TScratchFolder folder;
  const TCliRun played = RunCli({"tone", "--seconds", "0.5", "--level", "-6"}, folder.Path());
  EXPECT_EQ(played.ExitCode, 0) << played.Err;
  EXPECT_THAT(played.Err, HasSubstr("Tone: 1000 Hz, -6 dBFS peak, on output 0 (Loopback Out 1)"));
  const TCliRun high = RunCli({"tone", "--frequency", "30000"}, folder.Path());
  EXPECT_EQ(high.ExitCode, 2);
  EXPECT_THAT(high.Err, HasSubstr("not below half the rate (22050 Hz)"));
  const TCliRun loud = RunCli({"tone", "--level", "3"}, folder.Path());
  EXPECT_EQ(loud.ExitCode, 2);
}
} // namespace
