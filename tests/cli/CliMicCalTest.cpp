// --mic-cal end to end: a simulated room shaped as a calibration file says
// (support/ShapedRoom.h) comes out flat, whether the file is divided out in
// the measurement or afterwards; the record says which file it was; a file
// that is no calibration is refused naming its line.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/ShapedRoom.h"

using ::testing::HasSubstr;

namespace {
void WriteText(const std::filesystem::path& File, const std::string& Text) {
  std::ofstream(File) << Text;
}

double WorstDeviation(const std::vector<double>& Levels) {
  double worst = 0;
  for (const double db : Levels)
    worst = std::max(worst, std::abs(db));
  return worst;
}

class CliMicCal : public ::testing::Test {
protected:
  void SetUp() override {
    room.Rate = 44100;
    room.Gain = 0.25;
    const std::vector<double> impulse = room.Impulse(8192);
    WriteWithSndfile(folder / "room.wav", std::vector<float>(impulse.begin(), impulse.end()),
                     44100);
    WriteText(folder / "sens.txt", room.CalibrationText(ShapedRoom::kSensFactorHeader));
    WriteText(folder / "dbv.txt", room.CalibrationText(ShapedRoom::kSensitivityHeader));
  }
  TCliRun Measure(const std::vector<std::string>& More, const std::string& Output) {
    std::vector<std::string> args{
        "measure",       "--quiet", "--sim-room",     "room.wav", "--sim-noise", "-200",
        "--noise-floor", "0",       "--no-normalize", "--bits",   "32"};
    args.insert(args.end(), More.begin(), More.end());
    args.push_back(Output);
    return RunCli(args, folder.Path());
  }
  std::vector<double> Smoothed(const std::vector<std::string>& More, const std::string& File) {
    std::vector<std::string> args{"response", "--smooth", "1/24", "--from",   "20",  "--to",
                                  "20000",    "--phase",  "none", "--format", "frd", File};
    args.insert(args.end(), More.begin(), More.end());
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return FrdLevels(run.Out);
  }
  ShapedRoom::TRoom room;
  TScratchFolder folder;
};

TEST_F(CliMicCal, TheRoomShapedLikeTheFileComesOutFlatInTheMeasurementAndAfterIt) {
  const TCliRun plain = Measure({}, "plain.wav");
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  EXPECT_GT(WorstDeviation(Smoothed({}, "plain.wav")), 2.9) << "the room is not shaped";

  for (const char* file : {"sens.txt", "dbv.txt"}) {
    const double after = WorstDeviation(Smoothed({"--mic-cal", file}, "plain.wav"));
    EXPECT_LT(after, 0.1) << file;

    const TCliRun measured = Measure({"--mic-cal", file, "--json"}, "calibrated.wav");
    ASSERT_EQ(measured.ExitCode, 0) << measured.Err;
    EXPECT_THAT(measured.Out, HasSubstr("\"mic_cal\": {\"file\": \"" + std::string(file) + "\""));
    const double during = WorstDeviation(Smoothed({}, "calibrated.wav"));
    EXPECT_LT(during, 0.1) << file;
    std::printf("%s: within %.4f dB afterwards, %.4f dB in the measurement\n", file, after, during);
  }
  const TCliRun json = Measure({"--mic-cal", "sens.txt", "--json"}, "x.wav");
  EXPECT_THAT(json.Out, HasSubstr("header: \\\"Sens Factor =-1.378dB, SERNO: 7000001\\\""));
  const TCliRun info = RunCli({"info", "calibrated.wav"}, folder.Path());
  EXPECT_THAT(info.Out, HasSubstr("Mic cal: dbv.txt ("));
  EXPECT_THAT(info.Out, HasSubstr("header: *1000Hz -38.6"));
  const TCliRun none = RunCli({"info", "plain.wav"}, folder.Path());
  EXPECT_THAT(none.Out, HasSubstr("Mic cal: none"));
}

TEST_F(CliMicCal, AnalyzeDividesTheFileOut) {
  ASSERT_EQ(Measure({}, "plain.wav").ExitCode, 0);
  ASSERT_EQ(Measure({"--mic-cal", "sens.txt"}, "calibrated.wav").ExitCode, 0);
  const TCliRun after =
      RunCli({"analyze", "--format", "csv", "--mic-cal", "sens.txt", "plain.wav"}, folder.Path());
  const TCliRun during = RunCli({"analyze", "--format", "csv", "calibrated.wav"}, folder.Path());
  const TCliRun plain = RunCli({"analyze", "--format", "csv", "plain.wav"}, folder.Path());
  ASSERT_EQ(after.ExitCode, 0) << after.Err;
  EXPECT_THAT(after.Err, HasSubstr("Microphone calibration: sens.txt: "));
  // The file name column differs; the figures agree.
  const auto figures = [](const std::string& Csv, const std::string& Name) {
    std::string text = Csv;
    for (std::size_t at; (at = text.find(Name)) != std::string::npos;)
      text.erase(at, Name.size());
    return text;
  };
  EXPECT_EQ(figures(after.Out, "plain.wav"), figures(during.Out, "calibrated.wav"));
  EXPECT_NE(figures(plain.Out, "plain.wav"), figures(during.Out, "calibrated.wav"));
}

TEST_F(CliMicCal, RefusesAFileThatIsNoCalibration) {
  WriteText(folder / "bad.txt", "\"Sens Factor =-1dB\"\n20 0\n1000 nan\n");
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* Expected;
  } cases[] = {
      {{"response", "--mic-cal", "bad.txt", "room.wav"}, 1, "\"bad.txt\", line 3 (\"1000 nan\")"},
      {{"analyze", "--mic-cal", "bad.txt", "room.wav"}, 1, "line 3"},
      {{"measure", "--mic-cal", "bad.txt", "x.wav"}, 1, "line 3"},
      {{"plot", "--view", "magnitude", "--mic-cal", "bad.txt", "-o", "x.png", "room.wav"},
       1,
       "line 3"},
      {{"plot", "--view", "distortion", "--mic-cal", "sens.txt", "-o", "x.png", "room.wav"},
       2,
       "--mic-cal is not applied to --view distortion"},
      {{"measure", "--mic-cal", "none.txt", "x.wav"}, 1, "\"none.txt\" does not exist"},
      {{"measure", "--mic-cal", "sens.txt", "--no-deconvolve", "x.wav"}, 2, "--no-deconvolve"},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.Code) << c.Args[0] << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Expected));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}
} // namespace
