// Sound files that are not what they seem: each command that reads one says
// what it found (the file's name, what it holds, what to do), a file cut
// short is read as far as it goes with a warning, texts from a file reach
// the terminal escaped, and describing a file reads none of its samples.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// A mono 16-bit WAV of four samples: Format is the "fmt " chunk's content,
// Extra chunks follow the data.
std::string Wave(const std::string& Format, const std::string& Extra = {}) {
  const std::string body = "WAVEfmt " + LE(Format.size(), 4) + Format + "data" + LE(8, 4) +
                           std::string(8, '\x10') + Extra;
  return "RIFF" + LE(body.size(), 4) + body;
}
std::string PcmFormat(uint16_t Tag, uint32_t Rate) {
  return LE(Tag, 2) + LE(1, 2) + LE(Rate, 4) + LE(2 * Rate, 4) + LE(2, 2) + LE(16, 2);
}

// A mono 16-bit AIFF of two samples whose COMM chunk carries Rate as its
// 80-bit extended bytes.
std::string Aiff(const std::string& Rate) {
  const std::string comm = "COMM" + BE(18, 4) + BE(1, 2) + BE(2, 4) + BE(16, 2) + Rate;
  const std::string ssnd = "SSND" + BE(12, 4) + BE(0, 4) + BE(0, 4) + std::string(4, '\x10');
  const std::string body = "AIFF" + comm + ssnd;
  return "FORM" + BE(body.size(), 4) + body;
}

std::string Au(uint32_t Code) {
  return ".snd" + BE(24, 4) + BE(8, 4) + BE(Code, 4) + BE(8000, 4) + BE(1, 4) +
         std::string(8, '\x10');
}
} // namespace

TEST(CliFileMessages, EachSaysWhatItFound) {
  TScratchFolder folder;
  WriteBytes(folder / "zero.wav", Wave(PcmFormat(1, 0)));
  // 1e300 as an 80-bit extended float: 2^996 times 1.4938...
  WriteBytes(folder / "huge.aif", Aiff(BE(0x43E3, 2) + BE(0xBF21E440, 4) + BE(0x03ACDD2C, 4)));
  WriteBytes(folder / "code0.au", Au(0));
  WriteBytes(folder / "code8.au", Au(8));
  WriteBytes(folder / "adpcm.au", Au(23));
  WriteBytes(folder / "alaw.au", Au(27));
  WriteBytes(folder / "short-extensible.wav", Wave(PcmFormat(0xFFFE, 8000)));
  WriteBytes(folder / "id3.wav", "ID3\x03" + std::string(60, '\0'));
  WriteBytes(folder / "empty.wav", "");
  WriteBytes(folder / "text.wav", "not a wave file");
  RunTool("sox -n -r 8000 -b 16 plain.wav synth 0.1 sine 300", folder.Path());
  RunTool("sox plain.wav -t aifc compressed.aif", folder.Path());
  RunTool("cp plain.wav wave.au", folder.Path());
  fs::create_symlink("loop-b.wav", folder / "loop-a.wav");
  fs::create_symlink("loop-a.wav", folder / "loop-b.wav");
  fs::create_symlink("gone.wav", folder / "dangling.wav");

  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::vector<std::string> Said, NotSaid; // on stderr
  };
  const std::string zeroRate = "\"zero.wav\": Unsupported WAV file: its header declares a sample "
                               "rate of 0 Hz, outside the 1 Hz to 384 kHz that can be used.";
  const std::string textIsNoWave = "is no WAV file: it starts with \"not \" (RIFF Chunk not "
                                   "found). Convert it with sox or ffmpeg first.";
  const Case cases[] = {
      {{"info", "zero.wav"}, 1, {zeroRate}, {}},
      {{"response", "zero.wav"}, 1, {zeroRate}, {"Usage:"}},
      {{"plot", "--view", "magnitude", "zero.wav", "-o", "z.png"}, 1, {zeroRate}, {"Usage:"}},
      {{"convert", "huge.aif", "out.wav"},
       1,
       {"\"huge.aif\": Unsupported AIFF file: its header declares a sample rate of 1e+300 Hz"},
       {}},
      {{"info", "compressed.aif"},
       1,
       {"\"compressed.aif\" is no AIFF file: it is an AIFF-C file (compressed AIFF), which is not "
        "read (No AIFF Format). Convert it with sox or ffmpeg first."},
       {}},
      {{"info", "code0.au"},
       1,
       {"\"code0.au\": Unsupported AU encoding: the header gives code 0;"},
       {}},
      {{"info", "code8.au"},
       1,
       {"\"code8.au\": Unsupported AU encoding: the header gives code 8;"},
       {}},
      {{"info", "adpcm.au"},
       1,
       {"\"adpcm.au\": its encoding is G.721 ADPCM (AU code 23), whose samples are not read"},
       {}},
      {{"convert", "alaw.au", "out.wav"},
       1,
       {"\"alaw.au\": its encoding is A-law (AU code 27), whose samples are not read"},
       {}},
      {{"info", "short-extensible.wav"},
       1,
       {"\"short-extensible.wav\": Invalid WAV format: the format tag is 0xFFFE (extensible), but "
        "the format chunk holds only 16 bytes"},
       {"format tag is 0 (no format)"}},
      {{"info", "loop-a.wav"},
       1,
       {"Cannot open \"loop-a.wav\": Too many levels of symbolic links."},
       {"no such file"}},
      {{"info", "dangling.wav"},
       1,
       {"Cannot open \"dangling.wav\": it is a symbolic link to \"gone.wav\", which does not "
        "exist."},
       {}},
      {{"info", "wave.au"},
       1,
       {"\"wave.au\" holds a WAV file, but its name says AU: rename it to end in .wav."},
       {"Not a Sound file!"}},
      // The reader's own text stays as the cause; the hint is not repeated.
      {{"info", "id3.wav"},
       1,
       {"\"id3.wav\" is no WAV file: it looks like an MP3 file (RIFF Chunk not found). Convert it "
        "with sox or ffmpeg first."},
       {"is no WAV file: convert"}},
      // The measurement's inputs are described as every command describes
      // them.
      {{"info", "text.wav"}, 1, {"\"text.wav\" " + textIsNoWave}, {}},
      {{"measure", "--quiet", "--noise-floor=0", "--excitation", "text.wav", "m.wav"},
       1,
       {"zezavo-cli: \"text.wav\" " + textIsNoWave},
       {"cannot be read", "is no WAV file: convert"}},
      {{"measure", "--quiet", "--noise-floor=0", "--gear", "text.wav", "m.wav"},
       1,
       {"zezavo-cli: The gear file \"text.wav\" " + textIsNoWave},
       {"is no WAV file: convert"}},
      {{"measure", "--quiet", "--noise-floor=0", "--sim-room", "text.wav", "m.wav"},
       1,
       {"zezavo-cli: \"text.wav\" " + textIsNoWave},
       {"is no WAV file: convert"}},
      {{"convert", "empty.wav", "out.wav"},
       1,
       {"\"empty.wav\" is no WAV file: it is empty (RIFF Chunk not found)."},
       {}},
      {{"latency", "--max-delay", "nan"}, 2, {"--max-delay: \"nan\" is not a number"}, {}},
      {{"latency", "--max-delay", "inf"}, 2, {"--max-delay: \"inf\" is not a number"}, {}},
  };
  for (const Case& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.Code) << what << "\n" << run.Err;
    for (const std::string& said : c.Said)
      EXPECT_THAT(run.Err, HasSubstr(said)) << what;
    for (const std::string& notSaid : c.NotSaid)
      EXPECT_THAT(run.Err, Not(HasSubstr(notSaid))) << what;
    EXPECT_FALSE(fs::exists(folder / "out.wav")) << what;
    EXPECT_FALSE(fs::exists(folder / "z.png")) << what;
    EXPECT_FALSE(fs::exists(folder / "m.wav")) << what;
  }
}

// Files cut by head, from sox and from libsndfile, in each format: every
// command reads the frames that are there (libsndfile counts them too) and
// warns with the numbers; info also shows them.
TEST(CliFileMessages, FilesCutShortWarnAndReadWhatIsThere) {
  TScratchFolder folder;
  RunTool("sox -n -r 44100 -b 16 room.wav synth 2.0825 sine 1000", folder.Path());
  RunTool("sox room.wav room.aif && sox room.wav room.au", folder.Path());
  std::vector<float> tone(20000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.5f * static_cast<float>(i % 100) / 100;
  WriteWithSndfile(folder / "float.wav", tone, 48000);
  for (const char* name : {"room.wav", "room.aif", "room.au", "float.wav"}) {
    SCOPED_TRACE(name);
    const std::string cut = std::string("cut-") + name;
    RunTool("head -c 1000 " + std::string(name) + " > " + cut, folder.Path());
    const std::size_t declared = ReadWithSndfile(folder / name).Frames();
    const std::size_t present = ReadWithSndfile(folder / cut).Frames();
    ASSERT_LT(present, declared);
    const std::string shortfall = "\"" + cut + "\" is shorter than its header says: it holds " +
                                  std::to_string(present) + " of the " + std::to_string(declared) +
                                  " frames the header declares (" +
                                  std::to_string(declared - present) + " frames, ";
    std::vector<std::vector<std::string>> commands = {
        {"info", cut},
        {"convert", cut, "out.wav"},
        {"response", cut},
        {"plot", "--view", "time", cut, "-o", "time.png"}};
    // The measurement's own inputs, at the device's rate.
    const std::string rate = std::string(name) == "float.wav" ? "48000" : "44100";
    for (const char* input : {"--excitation", "--gear", "--sim-room"})
      commands.push_back(
          {"measure", "--quiet", "--noise-floor=0", "--rate", rate, input, cut, "m.wav"});
    for (const auto& args : commands) {
      const TCliRun run = RunCli(args, folder.Path());
      EXPECT_EQ(run.ExitCode, 0) << args[0] << "\n" << run.Err;
      EXPECT_THAT(run.Err, HasSubstr("zezavo-cli: warning: " + shortfall)) << args[0];
    }
    EXPECT_EQ(ReadWithSndfile(folder / "out.wav").Frames(), present);
    const TCliRun info = RunCli({"info", cut}, folder.Path());
    EXPECT_THAT(info.Out,
                HasSubstr("Truncated:   the file is shorter than its header says: it "
                          "holds " +
                          std::to_string(present) + " of the " + std::to_string(declared)));
    // The whole file says nothing of the kind.
    const TCliRun whole = RunCli({"info", name}, folder.Path());
    EXPECT_EQ(whole.ExitCode, 0) << whole.Err;
    EXPECT_THAT(whole.Err, Not(HasSubstr("shorter")));
    EXPECT_THAT(whole.Out, Not(HasSubstr("Truncated")));
  }
}

// INFO texts with terminal controls (a window title, a cleared screen, a
// C1 control sequence introducer, a byte that is no UTF-8) print escaped;
// letters beyond ASCII print as they are.
TEST(CliFileMessages, InfoPrintsControlCharactersEscaped) {
  TScratchFolder folder;
  const std::string comment = "\x1b]0;owned\x07\x1b[2J M\xc3\xbcller \xc2\x9b \xff a\\b\nc";
  const std::string field = "ICMT" + LE(comment.size() + 1, 4) + comment + '\0';
  const std::string info = "INFO" + field + (field.size() % 2 ? "\0" : "");
  WriteBytes(folder / "titled.wav", Wave(PcmFormat(1, 8000), "LIST" + LE(info.size(), 4) + info));
  const TCliRun run = RunCli({"info", "titled.wav"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("Comment:     \\x1B]0;owned\\x07\\x1B[2J M\xc3\xbcller \\u009B "
                                 "\\xFF a\\\\b\\nc\n"));
  EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.Out.find('\x07'), std::string::npos);
}

// info reads no samples: an MPEG-in-WAV file sixty times longer takes
// about the same memory (decoded whole, 300 s of it would add 26 MB).
TEST(CliFileMessages, InfoOfAnMpegWaveNeedsNoMemoryForItsSamples) {
  TScratchFolder folder;
  for (const char* seconds : {"5", "300"})
    RunTool(
        std::string("ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:sample_rate="
                    "44100 -t ") +
            seconds + " -c:a libmp3lame -b:a 32k -f wav mp3-" + seconds + ".wav",
        folder.Path());
  const TCliRun brief = RunCli({"info", "mp3-5.wav"}, folder.Path());
  const TCliRun longer = RunCli({"info", "mp3-300.wav"}, folder.Path());
  ASSERT_EQ(brief.ExitCode, 0) << brief.Err;
  ASSERT_EQ(longer.ExitCode, 0) << longer.Err;
  EXPECT_THAT(longer.Out, HasSubstr("Encoding:    MPEG audio"));
  // ffmpeg's decoder is the oracle for the count.
  RunTool("ffmpeg -nostdin -loglevel error -i mp3-300.wav -f s16le mp3-300.raw", folder.Path());
  const auto frames = fs::file_size(folder / "mp3-300.raw") / 2;
  EXPECT_THAT(longer.Out, HasSubstr("Frames:      " + std::to_string(frames) + "\n"));
  EXPECT_LT(double(longer.PeakKiB), 1.25 * double(brief.PeakKiB))
      << longer.PeakKiB << " KiB against " << brief.PeakKiB << " KiB";
}

// A file the reader had to repair reads all the same; --verbose lists each
// repair on a line of its own, and without it nothing is said of them.
TEST(CliFileMessages, InfoVerboseListsTheRepairs) {
  TScratchFolder folder;
  const std::string format =
      LE(3, 2) + LE(1, 2) + LE(8000, 4) + LE(32000, 4) + LE(4, 2) + LE(32, 2);
  std::string image = Wave(format); // float without "fact": two samples
  image.replace(4, 4, LE(7, 4));    // and a RIFF size that is wrong
  WriteBytes(folder / "repaired.wav", image);
  WriteBytes(folder / "sound.wav", Wave(PcmFormat(1, 8000)));
  for (const char* flag : {"--verbose", "-v"}) {
    const TCliRun run = RunCli({"info", flag, "repaired.wav"}, folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Repaired:    the RIFF size field says 7 bytes follow it, "
                                   "but " +
                                   std::to_string(image.size() - 8) +
                                   " do: the file's own length is used.\n"));
    EXPECT_THAT(run.Out, HasSubstr("Repaired:    the file holds float samples but no \"fact\" "
                                   "chunk"));
    EXPECT_THAT(run.Out, HasSubstr("Frames:      2\n"));
  }
  EXPECT_THAT(RunCli({"info", "repaired.wav"}, folder.Path()).Out, Not(HasSubstr("Repaired")));
  EXPECT_THAT(RunCli({"info", "--verbose", "sound.wav"}, folder.Path()).Out,
              Not(HasSubstr("Repaired")));
}
