// measure --sweep-from/--sweep-to/--fade-in/--fade-out: a flat room measured
// with a sweep over part of the band is flat inside it; the harmonics follow
// the range; a range that no sweep can take is a usage error.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
TEST(CliSweepRange, AFlatRoomIsFlatInsideTheRange) {
  TScratchFolder folder;
  std::vector<float> unit(1024, 0.0f);
  unit[0] = 0.5f; // below full scale: the input must not clip
  WriteWithSndfile(folder / "unit.wav", unit, 44100);
  for (const char* type : {"log", "lin", "sync"}) {
    const TCliRun measured = RunCli({"measure",
                                     "--quiet",
                                     "--sim-room",
                                     "unit.wav",
                                     "--sim-noise",
                                     "-200",
                                     "--noise-floor",
                                     "0",
                                     "--no-normalize",
                                     "--bits",
                                     "32",
                                     "--type",
                                     type,
                                     "--sweep-from",
                                     "200",
                                     "--sweep-to",
                                     "10000",
                                     "--fade-in",
                                     "10",
                                     "ir.wav"},
                                    folder.Path());
    ASSERT_EQ(measured.ExitCode, 0) << type << ": " << measured.Err;
    const TCliRun listed = RunCli({"response", "--smooth", "1/6", "--from", "400", "--to", "5000",
                                   "--phase", "none", "--ppo", "6", "ir.wav"},
                                  folder.Path());
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    const std::vector<double> levels = FrdLevels(listed.Out);
    ASSERT_GT(levels.size(), 20u);
    for (const double db : levels)
      EXPECT_NEAR(db, 20 * std::log10(0.5), 0.1) << type;
  }
  const TCliRun harmonics =
      RunCli({"measure", "--quiet", "--sim-nonlinear", "0.1", "--type", "sync", "--sweep-from",
              "100", "--sweep-to", "16000", "--harmonics", "3", "--size", "131072", "h.wav"},
             folder.Path());
  EXPECT_EQ(harmonics.ExitCode, 0) << harmonics.Err;
}

TEST(CliSweepRange, RefusesARangeNoSweepCanTake) {
  TScratchFolder folder;
  const struct {
    std::vector<std::string> Args;
    const char* Expected;
  } cases[] = {
      {{"--sweep-from", "0.5"}, "within 1 Hz and half the rate (22050 Hz)"},
      {{"--sweep-to", "30000"}, "within 1 Hz and half the rate"},
      {{"--sweep-from", "5000", "--sweep-to", "1000"}, "below --sweep-to"},
      {{"--fade-in", "1000", "--fade-out", "1000"}, "longer than the sweep"},
      {{"--type", "mls", "--sweep-from", "100"}, "shape a sweep: choose --type log, lin or sync"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"measure", "--quiet"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("x.wav");
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << c.Expected << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Expected));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}
} // namespace
