// The command line's contract: exit codes, where texts go, help on every
// command, and the driver list.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
// A WAV file that sox wrote, cut off where its "data" chunk begins.
void MakeWaveWithoutData(const TScratchFolder& Folder, const std::string& Name) {
  RunTool("sox -D -V1 -n -r 8000 -b 16 -c 1 full.wav synth 0.01 sine 440", Folder.Path());
  std::ifstream in(Folder / "full.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  std::ofstream(Folder / Name, std::ios::binary) << bytes.substr(0, data);
}
} // namespace

TEST(CliExitCodes, EachFailureHasItsCodeAndMessage) {
  TScratchFolder folder;
  MakeWaveWithoutData(folder, "nodata.wav");
  std::filesystem::create_directory(folder / "adir");
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::vector<std::string> Messages; // on stderr
  };
  const std::string fast = "--noise-floor=0";
  const Case cases[] = {
      // Usage errors.
      {{}, 2, {"A subcommand is required"}},
      {{"frobnicate"}, 2, {"Usage: zezavo-cli"}},
      {{"measure"}, 2, {"OUTPUT is required"}},
      {{"measure", "--bits", "20", "x.wav"}, 2, {"--bits"}},
      {{"measure", "--type", "pink", "x.wav"}, 2, {"--type"}},
      {{"measure", "--reps", "0", "x.wav"}, 2, {"--reps"}},
      {{"measure", "--size", "many", "x.wav"}, 2, {"--size"}},
      {{"measure", "--unknown", "x.wav"}, 2, {"--unknown"}},
      {{"measure", "--type", "log", "--excitation", "nodata.wav", "x.wav"}, 2, {"--type file"}},
      {{"measure", "--size", "4096", "--type", "file", "x.wav"}, 2, {"--size"}},
      {{"measure", "--sim-nonlinear", "0.1,x", "x.wav"}, 2, {"--sim-nonlinear", "\"x\" is no"}},
      {{"measure", "--sim-nonlinear", "0.1,,0.2", "x.wav"}, 2, {"\"\" is no coefficient"}},
      {{"measure", "--sim-nonlinear", "1,2,3,4,5,6,7,8,9", "x.wav"}, 2, {"at most 8"}},
      {{"info"}, 2, {"FILE is required"}},
      {{"info", "a.wav", "b.wav"}, 2, {"b.wav"}},
      {{"convert", "nodata.wav"}, 2, {"OUT is required"}},
      {{"convert", "nodata.wav", "out.aif"}, 2, {".wav"}},
      {{"convert", "--bits", "8", "nodata.wav", "out.wav"}, 2, {"--bits"}},
      // Measurement, device and file errors.
      {{"measure", fast, "--size", "44100", "--max-length", "1", "x.wav"},
       1,
       {"Wrong IR Size: 0", "raise --max-length"}},
      {{"measure", "--size", "65536", "--max-length", "1", "x.wav"},
       1,
       {"maximum length", "(65536 samples): raise --max-length or set it to 0.\n"}},
      {{"measure", "--sim-room", "nodata.wav", "x.wav"}, 1, {"No DATA found!"}},
      {{"measure", "--sim-room", "missing.wav", "x.wav"}, 1, {"missing.wav"}},
      {{"measure", "--excitation", "nodata.wav", "x.wav"}, 1, {"No DATA found!"}},
      {{"measure", "--excitation", "missing.wav", "x.wav"}, 1, {"missing.wav"}},
      {{"measure", "--gear", "nodata.wav", "x.wav"}, 1, {"No DATA found!"}},
      {{"measure", "--gear", "missing.wav", "x.wav"}, 1, {"missing.wav"}},
      {{"measure", "--driver", "No Such Device", "x.wav"}, 1, {"No driver is called"}},
      {{"measure", "--driver", "7", "x.wav"}, 1, {"There is no driver 7"}},
      {{"measure", "--rate", "22050", "x.wav"}, 1, {"cannot run at 22050 Hz"}},
      {{"measure", "--driver", "jack", "x.wav"}, 1, {"\"JACK\" could not be opened"}},
      // What the host swallowed is printed with --verbose, before or after the command.
      {{"--verbose", "measure", "--driver", "jack", "x.wav"},
       1,
       {"(ASIO host: loading \"JACK\") No JACK server answers", "\"JACK\" could not be opened"}},
      {{"measure", "-v", "--driver", "jack", "x.wav"},
       1,
       {"(ASIO host: loading \"JACK\") No JACK server answers"}},
      {{"measure", "--driver", "jack", "--sim-delay", "5", "x.wav"}, 2, {"--sim-"}},
      {{"measure", "--connect-in", "system:capture_1", "x.wav"}, 2, {"--driver JACK"}},
      {{"latency", "--connect-out", "system:playback_1"}, 2, {"--driver JACK"}},
      {{"measure", "--driver", "jack", "--connect-in", "a:b", "x.wav"},
       1,
       {"JACK has no output port \"a:b\"", "JACK server running"}},
      {{"measure", "--input", "2", "x.wav"}, 1, {"2 input channels"}},
      {{"measure", "--output", "5", "x.wav"}, 1, {"2 output channels"}},
      {{"measure", fast, "--size", "4096", "adir"}, 1, {"\"adir\" exists and is not a regular"}},
      {{"measure", fast, "missing/x.wav"}, 1, {"missing"}},
      {{"info", "nodata.wav"}, 1, {"No DATA found!"}},
      {{"info", "missing.wav"}, 1, {"missing.wav"}},
      {{"convert", "nodata.wav", "out.wav"}, 1, {"No DATA found!"}},
  };
  // A JACK server of this name runs nowhere, so the JACK driver cannot open.
  const std::vector<std::string> environment{"JACK_DEFAULT_SERVER=zezavo-cli-test-no-server"};
  for (const Case& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path(), environment);
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.Code) << what << "\n" << run.Err;
    for (const std::string& message : c.Messages)
      EXPECT_THAT(run.Err, HasSubstr(message)) << what;
    if (c.Code == 2) {
      EXPECT_THAT(run.Err, HasSubstr("Usage: zezavo-cli")) << what;
    }
    // Results only on stdout, and none after a failure.
    EXPECT_EQ(run.Out, "") << what;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav")) << what;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav")) << what;
  }
}

TEST(CliLatency, MeasuresTheSimulatedDelayExactly) {
  // The simulated device reports its delay exactly, so through a unit room
  // the additional latency it needs is 0, whatever the delay; a room whose
  // direct sound comes 40 samples late needs 40.
  TScratchFolder folder;
  std::vector<float> room(100, 0.0f);
  room[0] = 1.0f;
  WriteWithSndfile(folder / "unit.wav", room, 44100);
  room[0] = 0.0f;
  room[40] = 1.0f;
  WriteWithSndfile(folder / "late.wav", room, 44100);
  struct Case {
    std::string Delay, Room;
    int Additional;
  };
  for (const Case& c : {Case{"0", "unit.wav", 0}, Case{"64", "unit.wav", 0},
                        Case{"1001", "unit.wav", 0}, Case{"64", "late.wav", 40}}) {
    const std::string delay = c.Delay;
    const TCliRun run =
        RunCli({"latency", "--sim-delay", delay, "--sim-room", c.Room}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const int reported = std::stoi(run.Out.substr(run.Out.find("reported ") + 9));
    const int measured = std::stoi(run.Out.substr(run.Out.find("measured ") + 9));
    EXPECT_EQ(measured, reported + c.Additional) << delay;
    EXPECT_GE(reported, std::stoi(delay)) << delay;
    EXPECT_THAT(run.Out, HasSubstr("additional " + std::to_string(c.Additional) + " samples"))
        << delay;
  }
}

TEST(CliHelp, EveryCommandHasHelpOnStdout) {
  TScratchFolder folder;
  struct Case {
    std::string Command;
    std::vector<std::string> Mentions;
  };
  const Case cases[] = {
      {"",
       {"drivers", "measure", "info", "convert", "latency", "response", "distortion", "analyze",
        "sti", "waterfall", "spectrogram", "plot", "calibrate", "tone", "report"}},
      {"drivers", {}},
      {"measure",
       {"OUTPUT",          "--driver",     "--input",      "--output",        "--rate",
        "--latency",       "--type",       "--size",       "--excitation",    "--reps",
        "--noise-floor",   "--max-length", "--gear",       "--no-deconvolve", "--no-normalize",
        "--bits",          "--sim-room",   "--sim-delay",  "--sim-noise",     "--sim-realtime",
        "--sim-nonlinear", "--quiet",      "--connect-in", "--connect-out"}},
      {"latency", {"--driver", "--input", "--output", "--connect-in", "--connect-out"}},
      {"info", {"FILE"}},
      {"convert", {"IN", "OUT", "--bits"}},
      {"distortion", {"OUT", "--format"}},
      // The readers behind them read SOFA files as well.
      {"analyze", {"FILE", "(WAV, AIFF, AU or SOFA)", "--measurement"}},
      {"sti", {"FILE", "(WAV, AIFF, AU or SOFA)", "--measurement"}},
      {"response", {"IR", "(WAV, AIFF, AU or SOFA)", "--measurement"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--help"};
    if (!c.Command.empty()) args.insert(args.begin(), c.Command);
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << c.Command;
    EXPECT_EQ(run.Err, "") << c.Command;
    EXPECT_THAT(run.Out,
                HasSubstr("Usage: zezavo-cli" + (c.Command.empty() ? "" : " " + c.Command)))
        << c.Command;
    for (const std::string& mention : c.Mentions)
      EXPECT_THAT(run.Out, HasSubstr(mention)) << c.Command;
  }
}

// The list shows the simulated device first, with what it offers; a
// measurement on one of the listed channels reports the same names and
// latencies.
TEST(CliDrivers, ListsTheSimulatedDeviceWithItsChannels) {
  TScratchFolder folder;
  const TCliRun list = RunCli({"drivers"}, folder.Path());
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_EQ(list.Err, "");
  const std::vector<std::string> lines = Lines(list.Out);
  ASSERT_GE(lines.size(), 6u) << list.Out;
  EXPECT_EQ(lines[0], "0  Simulated Loopback");
  EXPECT_EQ(lines[1], "    44100 Hz, buffer 256 samples, latency 288 in + 288 out");
  EXPECT_EQ(lines[2], "    input  0  Loopback In 1");
  EXPECT_EQ(lines[3], "    input  1  Loopback In 2");
  EXPECT_EQ(lines[4], "    output 0  Loopback Out 1");
  EXPECT_EQ(lines[5], "    output 1  Loopback Out 2");

  for (const std::string driver : {"0", "simulated loopback"}) {
    const TCliRun run = RunCli({"measure", "--driver", driver, "--input", "1", "--output", "1",
                                "--noise-floor", "0", "--size", "4096", "ir.wav"},
                               folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("Channels: input 1 (Loopback In 2), output 1 (Loopback Out 2)"));
    EXPECT_THAT(run.Err, HasSubstr("Latency: 576 samples (input 288, output 288, additional 0)"));
  }
}
