// Inputs that used to end in "Done!" with a file of zeros, a hang or a
// success on a broken file: each is refused with exit code 1 (or 2 for a
// usage error) and a message naming the file and what is wrong, and no
// output file appears.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
// A mono WAV whose "fmt " chunk carries Tag, with Data as its sample bytes.
std::string WaveWithTag(uint16_t Tag, const std::string& Data) {
  const std::string format =
      LE(Tag, 2) + LE(1, 2) + LE(8000, 4) + LE(16000, 4) + LE(2, 2) + LE(16, 2);
  const std::string body = "WAVEfmt " + LE(16, 4) + format + "data" + LE(Data.size(), 4) + Data;
  return "RIFF" + LE(body.size(), 4) + body;
}
} // namespace

TEST(CliRefusals, BadInputsAreRefusedWithTheirMessages) {
  TScratchFolder folder;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  WriteWithSndfile(folder / "nan.wav", {0.5f, -0.5f, nan, 0.1f}, 44100);
  WriteWithSndfile(folder / "inf.wav", {0.5f, inf}, 44100);
  WriteWithSndfile(folder / "huge.wav", {0.0f, 0.0f, 0.0f, 1e30f}, 44100);
  WriteWithSndfile(folder / "silent.wav", std::vector<float>(64, 0.0f), 44100);
  WriteWithSndfile(folder / "empty.wav", {}, 44100);
  WriteBytes(folder / "tag0.wav", WaveWithTag(0, std::string(64, '\x10')));
  WriteBytes(folder / "badmpeg.wav", WaveWithTag(0x55, std::string(256, '\0')));
  // A 24-byte AU header claiming 65535 channels of 16-bit samples.
  WriteBytes(folder / "many.au", ".snd" + BE(24, 4) + BE(16, 4) + BE(3, 4) + BE(8000, 4) +
                                     BE(65535, 4) + std::string(16, '\0'));
  ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0644), 0);

  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::vector<std::string> Messages; // on stderr
  };
  const std::string fast = "--noise-floor=0";
  const Case cases[] = {
      // Usage errors, before anything starts.
      {{"measure", ""}, 2, {"The result file name is empty"}},
      {{"measure", "x.mp3"}, 2, {"\"x.mp3\" names no format", ".wav, .aif or .au"}},
      {{"measure", "--bits", "32", "x.aif"}, 2, {"AIFF files hold linear PCM only"}},
      {{"measure", "--sim-noise", "300", "x.wav"}, 2, {"--sim-noise", "-200"}},
      {{"measure", "--sim-noise", "inf", "x.wav"}, 2, {"--sim-noise"}},
      {{"measure", "--sim-noise", "nan", "x.wav"}, 2, {"--sim-noise"}},
      {{"measure", "--rate", "nan", "x.wav"}, 2, {"--rate"}},
      {{"measure", "--rate", "inf", "x.wav"}, 2, {"--rate"}},
      // A generated excitation that is silent: a one-sample sweep is sin 0.
      {{"measure", fast, "--size", "1", "x.wav"}, 1, {"The excitation is silent"}},
      // Input files whose samples cannot make a measurement.
      {{"measure", fast, "--excitation", "nan.wav", "x.wav"},
       1,
       {"\"nan.wav\" holds the sample value NaN at frame 2"}},
      {{"measure", fast, "--excitation", "silent.wav", "x.wav"},
       1,
       {"\"silent.wav\" is silent (all of its 64 samples are 0)"}},
      {{"measure", fast, "--gear", "inf.wav", "x.wav"},
       1,
       {"\"inf.wav\" holds the sample value inf at frame 1"}},
      {{"measure", fast, "--gear", "huge.wav", "x.wav"},
       1,
       {"\"huge.wav\" holds the sample value 1e+30 at frame 3"}},
      {{"measure", fast, "--gear", "silent.wav", "x.wav"}, 1, {"\"silent.wav\" is silent"}},
      {{"measure", fast, "--gear", "empty.wav", "x.wav"},
       1,
       {"\"empty.wav\" is silent (it holds no samples)"}},
      {{"measure", fast, "--sim-room", "nan.wav", "x.wav"}, 1, {"\"nan.wav\" holds the sample"}},
      {{"measure", fast, "--sim-room", "empty.wav", "x.wav"}, 1, {"\"empty.wav\" is silent"}},
      // Files the reader marks invalid.
      {{"info", "tag0.wav"}, 1, {"\"tag0.wav\": its format tag is 0"}},
      {{"convert", "tag0.wav", "out.wav"}, 1, {"\"tag0.wav\": its format tag is 0"}},
      {{"info", "badmpeg.wav"}, 1, {"\"badmpeg.wav\": its MPEG audio cannot be decoded"}},
      {{"convert", "badmpeg.wav", "out.wav"}, 1, {"its MPEG audio cannot be decoded"}},
      {{"measure", fast, "--gear", "tag0.wav", "x.wav"}, 1, {"\"tag0.wav\": its format tag is 0"}},
      // A header's claim is judged before anything is sized by it.
      {{"info", "many.au"}, 1, {"\"many.au\"", "65535 channels (at most 1024"}},
      {{"convert", "many.au", "out.wav"}, 1, {"65535 channels"}},
      // A FIFO, as any input or as the output, is refused instead of waited on.
      {{"info", "fifo.wav"}, 1, {"\"fifo.wav\"", "not a regular file"}},
      {{"convert", "fifo.wav", "out.wav"}, 1, {"not a regular file"}},
      {{"convert", "silent.wav", "fifo.wav"}, 1, {"\"fifo.wav\"", "not a regular file"}},
      {{"measure", fast, "--excitation", "fifo.wav", "x.wav"}, 1, {"not a regular file"}},
      {{"measure", fast, "--gear", "fifo.wav", "x.wav"}, 1, {"not a regular file"}},
      {{"measure", fast, "--sim-room", "fifo.wav", "x.wav"}, 1, {"not a regular file"}},
      {{"measure", fast, "--size", "4096", "fifo.wav"}, 1, {"\"fifo.wav\"", "not a regular file"}},
  };
  for (const Case& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.Code) << what << "\n" << run.Err;
    for (const std::string& message : c.Messages)
      EXPECT_THAT(run.Err, HasSubstr(message)) << what;
    EXPECT_EQ(run.Out, "") << what;
    EXPECT_FALSE(fs::exists(folder / "x.wav")) << what;
    EXPECT_FALSE(fs::exists(folder / "x.aif")) << what;
    EXPECT_FALSE(fs::exists(folder / "out.wav")) << what;
    EXPECT_TRUE(fs::is_fifo(folder / "fifo.wav")) << what;
  }
}

// The reader's own message stays and names the file; the hint after it
// names the file too.
TEST(CliRefusals, ReadersMessagesNameTheFile) {
  TScratchFolder folder;
  RunTool("sox -D -V1 -n -r 8000 -b 16 -c 1 full.wav synth 0.01 sine 440", folder.Path());
  std::ifstream in(folder / "full.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WriteBytes(folder / "nodata.wav", bytes.substr(0, bytes.find("data")));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info", "nodata.wav"},
                                               {"convert", "nodata.wav", "out.wav"},
                                               {"measure", "--gear", "nodata.wav", "x.wav"},
                                               {"analyze", "nodata.wav"}}) {
    const TCliRun run = RunCli(args, folder.Path());
    const std::string what = ::testing::PrintToString(args);
    EXPECT_EQ(run.ExitCode, 1) << what;
    EXPECT_THAT(run.Err, HasSubstr("\"nodata.wav\": No DATA found!")) << what;
    EXPECT_THAT(run.Err, HasSubstr("\"nodata.wav\" holds no sample data")) << what;
  }
}
