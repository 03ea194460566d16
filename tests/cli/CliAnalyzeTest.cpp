// "analyze" end to end: files written by libsndfile holding decays of known
// T, the table as a person reads it, CSV and JSON as Python's csv and json
// modules read them back, channels, the order of several files, and the
// exit codes.
#include <cmath>
#include <cstdio>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "analysis/DecaySignals.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
constexpr int kRate = 48000;

// A mono decay of T seconds: random signs under 10^(-3 t / T), noise NoiseDb
// below its peak.
std::vector<float> Decay(double T, double NoiseDb, uint32_t Seed) {
  std::vector<float> h = DecayingSignNoise(kRate, T, 1.5, 0.01, Seed);
  AddNoise(h, NoiseDb, Seed + 1);
  return h;
}

// The numbers of a table row, "—" as NaN.
std::vector<double> RowValues(const std::string& Row) {
  std::istringstream in(Row);
  std::string word;
  in >> word; // the band
  std::vector<double> values;
  while (in >> word)
    values.push_back(word == "\u2014" ? NAN : std::stod(word));
  return values;
}

std::string Row(const std::vector<std::string>& Lines, const std::string& Band) {
  for (const std::string& line : Lines)
    if (line.starts_with(Band + " ")) return line;
  ADD_FAILURE() << "no row for " << Band;
  return {};
}
} // namespace

TEST(CliAnalyze, TableOfTheBandsWithMissingFiguresAndWarnings) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "room.wav", Decay(0.5, -40, 1), kRate);
  const TCliRun run = RunCli({"analyze", "room.wav"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GT(lines.size(), 12u);
  EXPECT_THAT(lines[0], StartsWith("room.wav, channel 0: 48000 Hz, onset 0.0100 s, PNR "));
  EXPECT_THAT(lines[1], StartsWith("band       EDT s  T20 s  T30 s  C50 dB  C80 dB   D50  Ts ms"));
  // Aligned: every row as wide as the heading, counting "—" as one column.
  for (std::size_t i = 2; i < 13; ++i)
    EXPECT_EQ(RowValues(lines[i]).size(), 9u) << lines[i];
  const std::vector<double> broadband = RowValues(Row(lines, "broadband"));
  EXPECT_NEAR(broadband[0], 0.5, 0.02); // EDT
  EXPECT_NEAR(broadband[1], 0.5, 0.01); // T20
  // 40 dB of INR: too little for T30.
  EXPECT_TRUE(std::isnan(broadband[2]));
  EXPECT_NEAR(broadband[8], 40, 1); // INR
  EXPECT_THAT(run.Out, HasSubstr("Warnings:\n  broadband: T30: INR "));
  EXPECT_THAT(run.Out, HasSubstr("dB, below the 45 dB T30 needs"));
}

TEST(CliAnalyze, CsvAndJsonReadBackByPython) {
  TScratchFolder folder;
  // A stereo file whose channels decay differently, and a mono one whose
  // name needs quoting in CSV and escaping in JSON.
  WriteWithSndfile(folder / "stereo.wav", Interleaved(Decay(0.4, -70, 3), Decay(0.8, -70, 5)),
                   kRate, 2);
  WriteWithSndfile(folder / "room, \"left\".wav", Decay(0.6, -70, 7), kRate);
  const std::vector<std::string> files{"stereo.wav", "room, \"left\".wav"};
  std::vector<std::string> csvArgs{"analyze", "--format", "csv", "--bands", "none"};
  std::vector<std::string> jsonArgs{"analyze", "--format", "json"};
  csvArgs.insert(csvArgs.end(), files.begin(), files.end());
  jsonArgs.insert(jsonArgs.end(), files.begin(), files.end());
  const TCliRun csv = RunCli(csvArgs, folder.Path());
  const TCliRun json = RunCli(jsonArgs, folder.Path());
  ASSERT_EQ(csv.ExitCode, 0) << csv.Err;
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  std::ofstream(folder / "out.csv") << csv.Out;
  std::ofstream(folder / "out.json") << json.Out;

  // Python prints what it read: the header, then per row or object the
  // fields the test checks, keys in the order the object holds them.
  const std::string script = R"(import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='')))
print('csv', ','.join(rows[0].keys()))
for r in rows:
    print('row', r['file'], r['channel'], r['band'], r['t30_s'], r['center_hz'] == '', r['warnings'])
data = json.load(open(sys.argv[2]))
print('json', type(data).__name__, len(data))
for o in data:
    print('object', ','.join(o.keys()))
    print('file', o['file'], o['channel'], o['rate'], o['onset_s'] > 0, o['pnr_db'] > 60)
    b = o['bands'][0]
    print('band', ','.join(b.keys()))
    print('broadband', b['band'], b['center_hz'], b['t30_s'], b['warnings'])
    print('1k', [x['center_hz'] for x in o['bands'] if x['band'] == '1k'])
)";
  const std::optional<std::string> out =
      RunPythonScript(script, {(folder / "out.csv").string(), (folder / "out.json").string()});
  ASSERT_TRUE(out) << "python3 is needed: scripts/install-deps installs it";
  const std::vector<std::string> read = Lines(*out);
  ASSERT_EQ(read.size(), 1u + 3 + 1 + 3 * 5) << *out;
  EXPECT_EQ(read[0], "csv file,channel,rate,onset_s,band,center_hz,edt_s,t20_s,t30_s,c50_db,"
                     "c80_db,d50,ts_ms,pnr_db,inr_db,warnings");
  // One row per file, channel and band (broadband only here), in the
  // arguments' order, T30 as decayed.
  const std::string expected[][3] = {
      {"stereo.wav", "0", "0.4"}, {"stereo.wav", "1", "0.8"}, {"room, \"left\".wav", "0", "0.6"}};
  for (int i = 0; i < 3; ++i) {
    std::istringstream row(read[static_cast<std::size_t>(1 + i)]);
    std::string tag, rest;
    std::getline(row, rest);
    EXPECT_THAT(rest, StartsWith("row " + expected[i][0] + " " + expected[i][1] + " broadband "));
    const std::string t30 =
        rest.substr(("row " + expected[i][0] + " " + expected[i][1] + " broadband ").size());
    EXPECT_NEAR(std::stod(t30), std::stod(expected[i][2]), 0.01 * std::stod(expected[i][2]));
    EXPECT_THAT(rest, testing::EndsWith(" True "));
  }
  EXPECT_EQ(read[4], "json list 3");
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = 5 + 5 * static_cast<std::size_t>(i);
    EXPECT_EQ(read[at], "object file,channel,rate,onset_s,pnr_db,bands");
    EXPECT_EQ(read[at + 1], "file " + expected[i][0] + " " + expected[i][1] + " 48000 True True");
    EXPECT_EQ(read[at + 2], "band band,center_hz,edt_s,t20_s,t30_s,c50_db,c80_db,d50,ts_ms,pnr_db,"
                            "inr_db,curvature_pct,warnings");
    EXPECT_THAT(read[at + 3],
                StartsWith("broadband broadband None " + expected[i][2].substr(0, 3)));
    EXPECT_THAT(read[at + 3], testing::EndsWith(" []"));
    EXPECT_EQ(read[at + 4], "1k [1000.0]");
  }
}

// One file alone is an object, not an array; a missing figure is null, its
// reason among the band's warnings.
TEST(CliAnalyze, JsonOfOneChannelIsAnObject) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "stereo.wav", Interleaved(Decay(0.4, -70, 3), Decay(0.5, -40, 5)),
                   kRate, 2);
  const TCliRun run =
      RunCli({"analyze", "--format", "json", "--bands", "none", "--channel", "1", "stereo.wav"},
             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::ofstream(folder / "out.json") << run.Out;
  const std::optional<std::string> out = RunPythonScript(
      "import json, sys\no = json.load(open(sys.argv[1]))\n"
      "print(type(o).__name__, o['channel'], o['bands'][0]['t30_s'], o['bands'][0]['warnings'])\n",
      {(folder / "out.json").string()});
  ASSERT_TRUE(out);
  EXPECT_THAT(*out, StartsWith("dict 1 None ['T30: INR "));
}

TEST(CliAnalyze, ExitCodes) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "room.wav", Decay(0.5, -60, 9), kRate);
  std::ofstream(folder / "text.wav") << "not a sound file, but long enough to be read as one";
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Message; // on stderr
  };
  const TCase cases[] = {
      {{"analyze"}, 2, "FILE is required"},
      {{"analyze", "--bands", "fifth", "room.wav"}, 2, "--bands"},
      {{"analyze", "--format", "xml", "room.wav"}, 2, "--format"},
      {{"analyze", "--channel", "-1", "room.wav"}, 2, "\"-1\" is no channel: they count from 0"},
      {{"analyze", "missing.wav"}, 1, "Cannot open \"missing.wav\""},
      {{"analyze", "--channel", "1", "room.wav"},
       1,
       "\"room.wav\" has 1 channel: --channel 1 is not among them"},
      // The good file is still analysed and printed.
      {{"analyze", "room.wav", "missing.wav"}, 1, "1 of 2 files could not be analysed"},
      // Each file's error keeps its hint.
      {{"analyze", "room.wav", "text.wav"}, 1, "Convert it with sox or ffmpeg"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.Code) << c.Args.back() << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Args.back();
  }
  const TCliRun partly = RunCli({"analyze", "room.wav", "missing.wav"}, folder.Path());
  EXPECT_THAT(partly.Out, StartsWith("room.wav, channel 0:"));
}

// A damaged sample is refused as measure and response refuse it, naming the
// file and its first bad frame, by every command that reads responses; a
// file with nothing to analyse says what it holds.
TEST(CliAnalyze, UnusableSamplesAreRefusedWithTheirReason) {
  TScratchFolder folder;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> damaged = Decay(0.5, -60, 11);
  damaged[1234] = nan;
  WriteWithSndfile(folder / "nan.wav", damaged, kRate);
  damaged[1234] = 0;
  damaged[777] = -inf;
  WriteWithSndfile(folder / "inf.wav", damaged, kRate);
  WriteWithSndfile(folder / "empty.wav", {}, kRate);
  WriteWithSndfile(folder / "one.wav", {0.5f}, kRate);
  WriteWithSndfile(folder / "zeros.wav", std::vector<float>(4800, 0.0f), kRate);
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string nanFrame = "\"nan.wav\" holds the sample value NaN at frame 1234";
  const TCase cases[] = {
      {{"analyze", "nan.wav"}, nanFrame},
      {{"analyze", "--bands", "none", "inf.wav"},
       "\"inf.wav\" holds the sample value -inf at frame 777"},
      {{"distortion", "nan.wav"}, nanFrame},
      {{"plot", "nan.wav", "--view", "magnitude", "-o", "p.png"}, nanFrame},
      {{"plot", "nan.wav", "--view", "time", "-o", "p.png"}, nanFrame},
      {{"plot", "--view", "decay", "nan.wav", "-o", "p.png"}, nanFrame},
      {{"analyze", "empty.wav"}, "\"empty.wav\" holds no samples"},
      {{"analyze", "one.wav"}, "\"one.wav\" holds a single sample"},
      {{"analyze", "zeros.wav"},
       "\"zeros.wav\" is silent (channel 0) (all of its 4800 samples are 0)"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << c.Args[1] << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Args[0] << " " << c.Args[1];
  }
}

// Under an address-space limit a file too long for the memory left is
// refused before it is read, with the size it needs and a length that
// fits, not with std::bad_alloc or a kill.
TEST(CliAnalyze, AFileTooLongForTheMemoryIsRefusedWithItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  TScratchFolder folder;
  std::vector<float> noise(static_cast<std::size_t>(60 * kRate), 0.0f);
  AddNoise(noise, -20, 91);
  noise[0] = 1;
  WriteWithSndfile(folder / "long.wav", noise, kRate);
  const std::string command = "cd '" + folder.Path().string() +
                              "' && ulimit -v 150000 && '" ZEZAVO_CLI
                              "' analyze --bands none long.wav 2>&1; echo \"exit $?\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  pclose(pipe);
  EXPECT_THAT(out, HasSubstr("\"long.wav\" is too long to analyse here: its 2880000 frames need "
                             "about 92 MB"));
  EXPECT_THAT(out, testing::MatchesRegex("(.|\n)*Analyse its first [0-9]+ s \\(sox(.|\n)*"));
  EXPECT_THAT(out, testing::Not(HasSubstr("bad_alloc")));
  EXPECT_THAT(out, testing::EndsWith("exit 1\n"));
}

// The simulated room, measured: every octave's crossing settles (its low
// octaves' late fits once swung between two ranges for ever).
TEST(CliAnalyze, EveryOctaveOfAMeasuredRoomSettles) {
  TScratchFolder folder;
  const TCliRun measure = RunCli(
      {"measure", "--quiet", "--reps", "4", "--bits", "24", "--sim-noise", "-60", "room.wav"},
      folder.Path());
  ASSERT_EQ(measure.ExitCode, 0) << measure.Err;
  const TCliRun run = RunCli({"analyze", "room.wav"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_THAT(run.Out, testing::Not(HasSubstr("did not settle")));
  for (const char* band : {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k"}) {
    const std::vector<double> values = RowValues(Row(Lines(run.Out), band));
    ASSERT_EQ(values.size(), 9u) << band;
    EXPECT_FALSE(std::isnan(values[8])) << band << ": INR";
  }
}
