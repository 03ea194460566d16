// The device options' ranges on the command line: values a 32-bit sum could
// not hold, or that leave nothing to record, are refused before anything
// starts.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

TEST(CliLatencyOption, OutsideItsRangeOrSkippingTheRecordingIsRefused) {
  TScratchFolder folder;
  struct TCase {
    const char* Latency;
    int Code;
    const char* Message;
  };
  const TCase cases[] = {
      // Past the range of the window's field: usage errors.
      {"2147483647", 2, "--latency"},
      {"-2147483648", 2, "--latency"},
      {"1073741825", 2, "--latency"},
      {"-1073741825", 2, "--latency"},
      {"9223372036854775807", 2, "--latency"},
      // Within it, but so negative that the 2 s recording (88200 samples)
      // would be skipped, with the 576 samples the simulated device reports.
      {"-1073741824", 1, "skips the whole recording"},
      {"-88776", 1, "skips the whole recording (at most 88200 samples)"},
      // The same distance the other way waits past it.
      {"1073741824", 1, "waits past the whole recording"},
      {"87624", 1, "waits past the whole recording (at most 88200 samples)"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli({"measure", "--noise-floor", "0", "--max-length", "2", "--size",
                                "4096", "--latency", c.Latency, "x.wav"},
                               folder.Path());
    EXPECT_EQ(run.ExitCode, c.Code) << c.Latency << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Latency;
    EXPECT_EQ(run.Out, "") << c.Latency;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav")) << c.Latency;
  }
  // A negative latency that cancels the reported one measures.
  const TCliRun run = RunCli({"measure", "--quiet", "--noise-floor", "0", "--max-length", "2",
                              "--size", "4096", "--latency", "-576", "x.wav"},
                             folder.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

TEST(CliLatencyOption, MaxDelayReachesLongRoundTripsAndTheMessageSaysHowFar) {
  // A 50,000-sample delay at 44.1 kHz: beyond the default second's reach
  // (44100 + 2048 of the sweep), within two seconds'.
  TScratchFolder folder;
  const TCliRun near = RunCli({"latency", "--sim-delay", "50000"}, folder.Path());
  EXPECT_EQ(near.ExitCode, 1);
  EXPECT_THAT(near.Err, HasSubstr("within 1.046 s (46148 samples)"));
  EXPECT_THAT(near.Err, HasSubstr("--max-delay"));
  const TCliRun far =
      RunCli({"latency", "--sim-delay", "50000", "--max-delay", "2"}, folder.Path());
  ASSERT_EQ(far.ExitCode, 0) << far.Err;
  EXPECT_THAT(far.Out, HasSubstr("reported 50512 samples"));
  const TCliRun wrong = RunCli({"latency", "--max-delay", "0"}, folder.Path());
  EXPECT_EQ(wrong.ExitCode, 2);
}

TEST(CliJackOptions, BelongToTheJackDriver) {
  TScratchFolder folder;
  struct TCase {
    std::vector<std::string> Args;
    const char* Message;
  };
  const TCase cases[] = {
      {{"measure", "--jack-channels", "2", "x.wav"}, "--jack-channels sets the JACK driver's"},
      {{"measure", "--jack-channels", "0", "--driver", "JACK", "x.wav"}, "--jack-channels"},
      {{"latency", "--jack-channels", "257", "--driver", "JACK"}, "--jack-channels"},
      {{"measure", "--connect-in", "a:b", "x.wav"}, "--connect-in and --connect-out connect JACK"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << c.Args[1] << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Args[1];
  }
}
