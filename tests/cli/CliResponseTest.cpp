// "response" end to end: the listings read back by parsers of their own (a
// small FRD reader here, Python's json module), values against closed forms,
// and the exit code of every kind of failure.
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
constexpr int kRate = 48000;

// A direct sound and a reflection of gain a after D samples: 1 + a z^-D.
struct TComb {
  float Gain;
  int Lag;
  std::vector<float> Impulse(int Length) const {
    std::vector<float> h(Length, 0.0f);
    h[0] = 1;
    h[Lag] += Gain;
    return h;
  }
  std::complex<double> At(double Hz) const {
    return 1.0 + double{Gain} * std::polar(1.0, -2 * std::numbers::pi * Hz / kRate * Lag);
  }
};

// An FRD listing as design tools read it: "*" lines are notes, each other
// line holds whitespace-separated numbers.
struct TFRD {
  std::vector<std::string> Notes;
  std::vector<std::vector<double>> Rows;
};

TFRD ReadFRD(const std::string& Text) {
  TFRD frd;
  for (const std::string& line : Lines(Text)) {
    if (line.empty()) continue;
    if (line[0] == '*') {
      frd.Notes.push_back(line);
      continue;
    }
    std::istringstream in(line);
    std::vector<double> row;
    for (double value; in >> value;)
      row.push_back(value);
    EXPECT_TRUE(in.eof()) << "not a row of numbers: " << line;
    frd.Rows.push_back(row);
  }
  return frd;
}

bool AnyNoteHas(const TFRD& FRD, const std::string& Text) {
  for (const std::string& note : FRD.Notes)
    if (note.find(Text) != std::string::npos) return true;
  return false;
}
} // namespace

// The default listing of a comb: 48 points per octave from 20 Hz to half the
// rate, the level and the phase of 1 + a z^-D (within the printed digits and
// the nearest bin's distance from each point).
TEST(CliResponse, FRDReadsBackAsTheCombsResponse) {
  TScratchFolder folder;
  const TComb comb{0.5f, 4};
  WriteWithSndfile(folder / "comb.wav", comb.Impulse(100), kRate);
  for (const std::string format : {"frd", "txt"}) {
    const TCliRun run = RunCli({"response", "comb.wav", "--format", format}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const TFRD frd = ReadFRD(run.Out);
    EXPECT_TRUE(AnyNoteHas(frd, "comb.wav"));
    EXPECT_TRUE(AnyNoteHas(frd, "Smoothing: none"));
    EXPECT_TRUE(AnyNoteHas(frd, "Phase: raw"));
    // log2(24000 / 20) * 48 = 490.98: points 0 ... 490.
    ASSERT_EQ(frd.Rows.size(), 491u);
    EXPECT_EQ(frd.Rows.front()[0], 20.0);
    for (const std::vector<double>& row : frd.Rows) {
      ASSERT_EQ(row.size(), 3u);
      const double f = row[0];
      EXPECT_NEAR(row[1], 20 * std::log10(std::abs(comb.At(f))), 0.01) << f;
      EXPECT_NEAR(row[2], std::arg(comb.At(f)) * 180 / std::numbers::pi, 0.02) << f;
    }
  }
}

// A gate says where it stops being valid; smoothing, the delay and the
// phase are named in the notes. Asked to go lower, the points go lower and
// stderr says what they are worth.
TEST(CliResponse, GateAndSettingsAreNoted) {
  TScratchFolder folder;
  std::vector<float> room(4800, 0.0f);
  room[96] = 1;    // 2 ms
  room[480] = 0.5; // 10 ms: outside the gate
  WriteWithSndfile(folder / "room.wav", room, kRate);
  TCliRun run = RunCli({"response", "room.wav", "--gate", "1,5", "--gate-from", "start", "--smooth",
                        "1/6", "--delay", "auto", "--phase", "excess"},
                       folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  TFRD frd = ReadFRD(run.Out);
  EXPECT_TRUE(AnyNoteHas(frd, "Gate: from 1 ms for 5 ms, fades 0.5 ms in and 0.5 ms out; lowest "
                              "valid frequency 200 Hz"));
  EXPECT_TRUE(AnyNoteHas(frd, "Smoothing: 1/6 octave"));
  EXPECT_TRUE(AnyNoteHas(frd, "Delay removed: 96 samples (2 ms)"));
  EXPECT_TRUE(AnyNoteHas(frd, "Phase: excess"));
  ASSERT_FALSE(frd.Rows.empty());
  EXPECT_EQ(frd.Rows.front()[0], 200.0);
  // The gate leaves the direct sound alone: 0 dB, no excess phase.
  for (const std::vector<double>& row : frd.Rows) {
    EXPECT_NEAR(row[1], 0, 1e-4) << row[0];
    EXPECT_NEAR(row[2], 0, 1e-3) << row[0];
  }
  EXPECT_EQ(run.Err, "");

  run = RunCli({"response", "room.wav", "--gate", "1,5", "--gate-from", "start", "--from", "50"},
               folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadFRD(run.Out).Rows.front()[0], 50.0);
  EXPECT_THAT(run.Err, HasSubstr("from 200 Hz up"));

  // A smoothed phase with the delay left in says how it was smoothed.
  run = RunCli({"response", "room.wav", "--smooth", "1/6"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(AnyNoteHas(ReadFRD(run.Out), "Phase: raw, wrapped to -180 ... 180 degrees; smoothed "
                                           "with the delay to the peak (96 samples, 2 ms) taken "
                                           "out and put back after"));
}

// Gate times count from the arrival, whatever the time of flight: a 5 ms
// gate opened 0.5 ms before it keeps the direct sound (a unit impulse, 0 dB
// and no phase once its delay is out) whole and the reflection 8 ms later
// out. Counted from the file's first sample, the same gate would miss the
// later arrivals. A gate running past the response's end says how little
// of it holds data, and the listing starts where that data supports it.
TEST(CliResponse, GateCountsFromTheArrival) {
  TScratchFolder folder;
  for (const int arrival : {0, 144, 960}) { // 0, 3 and 20 ms
    std::vector<float> room(arrival + 2000, 0.0f);
    room[arrival] = 1;
    room[arrival + 384] = 0.5; // 8 ms later
    WriteWithSndfile(folder / "room.wav", room, kRate);
    const TCliRun run =
        RunCli({"response", "room.wav", "--gate", "-0.5,5", "--delay", "auto"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TFRD frd = ReadFRD(run.Out);
    EXPECT_TRUE(AnyNoteHas(frd, "Gate: from -0.5 ms after the arrival")) << arrival;
    EXPECT_TRUE(AnyNoteHas(frd, "fades 0.5 ms in and 0.5 ms out; lowest valid frequency 200 Hz"));
    ASSERT_FALSE(frd.Rows.empty());
    EXPECT_EQ(frd.Rows.front()[0], 200.0);
    for (const std::vector<double>& row : frd.Rows) {
      ASSERT_NEAR(row[1], 0, 1e-3) << arrival << " samples, " << row[0] << " Hz";
      ASSERT_NEAR(row[2], 0, 1e-2) << arrival << " samples, " << row[0] << " Hz";
    }
  }
  // The arrival's onset is the sample before the impulse: 959. The file
  // ends 2 ms into a gate opened 40 ms after it, with a faint tail there.
  std::vector<float> late(959 + 1920 + 96, 0.0f);
  late[960] = 1;
  for (std::size_t n = late.size() - 200; n < late.size(); ++n)
    late[n] = n % 2 ? 0.01f : -0.01f;
  WriteWithSndfile(folder / "late.wav", late, kRate);
  const TCliRun cut = RunCli({"response", "late.wav", "--gate", "40,100"}, folder.Path());
  ASSERT_EQ(cut.ExitCode, 0) << cut.Err;
  EXPECT_TRUE(AnyNoteHas(ReadFRD(cut.Out), "lowest valid frequency 500 Hz (the response ends 2 ms "
                                           "into the gate"));
  EXPECT_EQ(ReadFRD(cut.Out).Rows.front()[0], 500.0);
  EXPECT_THAT(cut.Err, HasSubstr("from 500 Hz up only"));
}

// CSV: the header names the columns there are; the group delay comes with a
// phase, the raw one unless another is asked for.
TEST(CliResponse, CSVHeaderNamesItsColumns) {
  TScratchFolder folder;
  std::vector<float> delayed(1000, 0.0f);
  delayed[48] = 1; // 1 ms
  WriteWithSndfile(folder / "delayed.wav", delayed, kRate);
  struct TCase {
    std::vector<std::string> Options;
    std::string Header;
    std::optional<double> GroupDelayMs;
  };
  const TCase cases[] = {
      {{}, "frequency_hz,magnitude_db,phase_deg,group_delay_ms", 1.0},
      {{"--phase", "none"}, "frequency_hz,magnitude_db", {}},
      {{"--phase", "raw"}, "frequency_hz,magnitude_db,phase_deg,group_delay_ms", 1.0},
      {{"--phase", "minimum", "--smooth", "erb"},
       "frequency_hz,magnitude_db,phase_deg,group_delay_ms",
       0.0}, // a pure delay's minimum phase is none
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"response", "delayed.wav", "--format", "csv", "--ppo", "3"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 32u) << run.Out; // header + 20 Hz * 2^(i/3) up to 24 kHz
    EXPECT_EQ(lines[0], c.Header);
    const std::size_t columns = std::count(c.Header.begin(), c.Header.end(), ',') + 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::vector<double> row;
      std::istringstream in(lines[i]);
      for (std::string field; std::getline(in, field, ',');)
        row.push_back(std::stod(field));
      ASSERT_EQ(row.size(), columns) << lines[i];
      EXPECT_NEAR(row[1], 0, 1e-4);
      if (c.GroupDelayMs) {
        EXPECT_NEAR(row[3], *c.GroupDelayMs, 1e-6) << lines[i];
      }
    }
  }
}

// JSON, read by Python's parser: the arrays asked for, of one length, and
// the figures beside them.
TEST(CliResponse, JSONIsReadByPython) {
  TScratchFolder folder;
  const TComb comb{-0.25f, 30};
  WriteWithSndfile(folder / "comb.wav", comb.Impulse(2000), kRate);
  const TCliRun run = RunCli({"response", "comb.wav", "--format", "json", "--phase", "raw",
                              "--smooth", "1/3", "--gate", "0,10", "--from", "100"},
                             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  { std::ofstream(folder / "out.json") << run.Out; }
  RunTool("python3 -c \"import json; d = json.load(open('out.json')); "
          "n = len(d['frequency_hz']); "
          "assert n > 100 and all(len(d[k]) == n for k in "
          "('magnitude_db', 'phase_deg', 'group_delay_ms')), d.keys(); "
          "assert d['frequency_hz'][0] == 100 and d['sample_rate_hz'] == 48000; "
          "assert d['gate']['lowest_frequency_hz'] == 100 and d['phase'] == 'raw'; "
          "assert d['smoothing'] == '1/3 octave' and d['source'] == 'comb.wav'; "
          "assert d['gate']['from'] == 'arrival' and d['gate']['covered_ms'] == 10; "
          "assert d['phase_smoothed_less_samples'] == 0\"",
          folder.Path());
}

// The channel asked for is the one analysed: -6 dB on the left, -12 dB on the right.
TEST(CliResponse, ReadsTheChannelAskedFor) {
  TScratchFolder folder;
  for (const auto& [name, gain] : {std::pair{"left.wav", 0.5f}, std::pair{"right.wav", 0.25f}}) {
    std::vector<float> impulse(500, 0.0f);
    impulse[10] = gain;
    WriteWithSndfile(folder / name, impulse, kRate);
  }
  RunTool("sox -D -V1 -M left.wav right.wav -e floating-point -b 32 stereo.wav", folder.Path());
  for (const auto& [channel, level] : {std::pair{"0", -6.0206}, std::pair{"1", -12.0412}}) {
    const TCliRun run =
        RunCli({"response", "stereo.wav", "--channel", channel, "--ppo", "1"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TFRD frd = ReadFRD(run.Out);
    EXPECT_TRUE(AnyNoteHas(frd, std::string("Channel ") + channel + " of 2"));
    ASSERT_EQ(frd.Rows.size(), 11u);
    for (const std::vector<double>& row : frd.Rows)
      EXPECT_NEAR(row[1], level, 1e-4) << channel;
  }
}

TEST(CliResponse, EachFailureHasItsCodeAndMessage) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "ir.wav", TComb{0.5f, 3}.Impulse(500), kRate);
  WriteWithSndfile(folder / "silent.wav", std::vector<float>(500, 0.0f), kRate);
  std::vector<float> damaged = TComb{0.5f, 3}.Impulse(500);
  damaged[20] = NAN;
  WriteWithSndfile(folder / "damaged.wav", damaged, kRate);
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  const TCase cases[] = {
      {{"--smooth", "1/5"}, 2, "--smooth 1/5 is no smoothing"},
      {{"--gate", "5"}, 2, "START_MS,LENGTH_MS"},
      {{"--gate", "2,x"}, 2, "START_MS,LENGTH_MS"},
      {{"--gate", "2,-1"}, 2, "passes nothing"},
      {{"--fade", "1"}, 2, "--gate"},
      {{"--gate", "1,2", "--fade", "1,1.5"}, 2, "longer than the gate"},
      {{"--delay", "soon"}, 2, "--delay soon"},
      {{"--ppo", "0"}, 2, "--ppo 0"},
      {{"--ppo", "bins", "--from", "0", "--to", "-1"}, 2, "--to"},
      {{"--from", "0"}, 2, "cannot start at 0 Hz"},
      {{"--from", "30000"}, 2, "above its end"},
      {{"--to", "30000"}, 2, "half the rate"},
      {{"--phase", "min"}, 2, "--phase"},
      {{"--format", "xml"}, 2, "--format"},
      {{"--channel", "1"}, 1, "no channel 1: choose one with --channel"},
      {{"--gate", "50,5"}, 1, "after the response"},
      {{"--gate", "0,1e308"}, 2, "past any response"},
      {{"--gate", "-1e308,5"}, 2, "before the arrival"},
      {{"--gate", "-1,5", "--fade", "2"}, 2, "fades in past the arrival"},
      {{"--gate", "1,5", "--gate-from", "end"}, 2, "--gate-from"},
      {{"--from", "-1"}, 2, "-1 Hz is below 0 Hz: give a frequency of 0 Hz or more"},
      {{"--to", "-1"}, 2, "-1 Hz is not above 0 Hz"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"response", "ir.wav"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.Code) << what << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << what;
    EXPECT_EQ(run.Out, "") << what;
  }
  for (const auto& [file, message] :
       {std::pair{"missing.wav", "Cannot open \"missing.wav\""}, std::pair{"silent.wav", "silent"},
        std::pair{"damaged.wav",
                  "\"damaged.wav\" holds the sample value NaN at frame 20 (channel 0)"}}) {
    const TCliRun run = RunCli({"response", file}, folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << file;
    EXPECT_THAT(run.Err, HasSubstr(message)) << file;
    EXPECT_EQ(run.Out, "") << file;
  }
  const TCliRun help = RunCli({"response", "--help"}, folder.Path());
  EXPECT_EQ(help.ExitCode, 0);
  for (const char* option :
       {"IR", "--smooth", "--gate", "--fade", "--gate-from", "--delay", "--from", "--to", "--ppo",
        "--phase", "--unwrap", "--format", "--channel"})
    EXPECT_THAT(help.Out, HasSubstr(option));
  EXPECT_THAT(help.Out, HasSubstr("times from its arrival"));
  EXPECT_THAT(help.Out, Not(HasSubstr("17976931348623157")));
}
