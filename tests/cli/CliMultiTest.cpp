// "measure" with several inputs, a timing reference, the quality gate and
// the result's record, through the binary on the simulated device. Each
// room channel of a multi-channel room file plays the first output into
// the input of its index; libsndfile, ffprobe and python's json module are
// the oracles for what the program writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "CliTestSupport.h"
#include "measurement/AccuracyHarness.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
constexpr int kRate = 44100;
constexpr int kRooms = 4;

// Four rooms, each its own: direct sound after its own flight time, its own
// decay, 6 dB below the one before. The first is scaled so that the sum of
// its absolute samples stays below 1: no answer to an excitation within full
// scale can clip in the device's integers.
const int kFlight[kRooms] = {0, 13, 29, 51};
std::vector<std::vector<float>> Rooms() {
  std::vector<std::vector<float>> rooms;
  double scale = 0;
  for (int c = 0; c < kRooms; ++c) {
    std::vector<float> room(static_cast<std::size_t>(kFlight[c]), 0.0f);
    const std::vector<float> tail =
        accuracy::SyntheticRoom(kRate, 0.1, 0.03 + 0.015 * c, static_cast<uint32_t>(7 + c));
    room.insert(room.end(), tail.begin(), tail.end());
    if (c == 0) {
      double sum = 0;
      for (float v : room)
        sum += std::fabs(v);
      scale = 0.9 / sum;
    }
    for (float& v : room)
      v = static_cast<float>(v * scale / (1 << c));
    rooms.push_back(std::move(room));
  }
  return rooms;
}

// Truth moved Shift samples later.
std::vector<float> Delayed(const std::vector<float>& Truth, int Shift) {
  std::vector<float> moved(static_cast<std::size_t>(Shift), 0.0f);
  moved.insert(moved.end(), Truth.begin(), Truth.end());
  return moved;
}

std::size_t PeakAt(const std::vector<float>& Samples) {
  return static_cast<std::size_t>(
      std::max_element(Samples.begin(), Samples.end(),
                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
      Samples.begin());
}

float Peak(const std::vector<float>& Samples) {
  return std::fabs(Samples[PeakAt(Samples)]);
}

// "key=value" lines that python's json module printed of a --json object:
// the scalar fields, warnings as "warning=<input> <problem>", channels as
// "channel=<input>".
std::map<std::string, std::vector<std::string>> JsonFields(const std::string& Json,
                                                           const std::filesystem::path& Folder) {
  const std::filesystem::path file = Folder / "record.json";
  std::FILE* out = std::fopen(file.c_str(), "w");
  std::fputs(Json.c_str(), out);
  std::fclose(out);
  const std::optional<std::string> printed = RunPythonScript(R"(
import json, sys
record = json.load(open(sys.argv[1]))
def show(key, value):
    print(key + "=" + ("null" if value is None else str(value)))
for key in ("file", "software", "date", "repetitions", "rate", "device", "result", "gear",
            "normalization_factor"):
    show(key, record[key])
show("excitation", record["excitation"]["type"] + " " + str(record["excitation"]["samples"]))
for key, value in record["latency"].items():
    show("latency." + key, value)
for key, value in record["format"].items():
    show("format." + key, value)
show("output", record["output"]["output"])
for channel in record["channels"]:
    show("channel", str(channel["input"]) + " " + channel["name"])
reference = record["reference"]
show("reference", None if reference is None else
     "%d %d %s" % (reference["input"], reference["delay_samples"], reference["kept"]))
for warning in record["warnings"]:
    show("warning", "%d %s" % (warning["input"], warning["problem"]))
)",
                                                             {file.string()});
  std::map<std::string, std::vector<std::string>> fields;
  if (!printed) {
    ADD_FAILURE() << "python's json module could not read: " << Json;
    return fields;
  }
  for (const std::string& line : Lines(*printed)) {
    const std::size_t equals = line.find('=');
    fields[line.substr(0, equals)].push_back(line.substr(equals + 1));
  }
  return fields;
}

std::string One(const std::map<std::string, std::vector<std::string>>& Fields,
                const std::string& Key) {
  const auto at = Fields.find(Key);
  return at == Fields.end() || at->second.size() != 1 ? "<not one " + Key + ">"
                                                      : at->second.front();
}

class CliMulti : public ::testing::Test {
protected:
  // Rooms 0 ... 3, and as channel 4 a cable with a 6 dB pad: the timing
  // reference.
  void SetUp() override {
    std::vector<std::vector<float>> channels = FRooms;
    channels.push_back({0.5f});
    WriteWithSndfile(Folder / "rooms.wav", Interleaved(channels), kRate, kRooms + 1);
  }
  // A quiet device playing the rooms; the raw response as floats.
  std::vector<std::string> Args(std::vector<std::string> Extra, const std::string& Output) {
    std::vector<std::string> args{"measure", "--sim-room",    "rooms.wav", "--sim-noise",
                                  "-200",    "--noise-floor", "0",         "--bits",
                                  "32",      "--no-normalize"};
    args.insert(args.end(), Extra.begin(), Extra.end());
    args.push_back(Output);
    return args;
  }
  TScratchFolder Folder;
  const std::vector<std::vector<float>> FRooms = Rooms();
};
} // namespace

// Each input recovers its own room within the single-channel bound, in the
// order chosen; normalised, one factor scales them all, so their levels
// keep their 6 dB steps.
TEST_F(CliMulti, FourInputsRecoverTheirOwnRoomsAndKeepTheirLevels) {
  struct TCase {
    std::string Inputs;
    std::vector<int> Order;
  };
  for (const TCase& c : {TCase{"0,1,2,3", {0, 1, 2, 3}}, TCase{"2,0,3,1", {2, 0, 3, 1}}}) {
    const TCliRun raw = RunCli(Args({"--inputs", c.Inputs}, "raw.wav"), Folder.Path());
    ASSERT_EQ(raw.ExitCode, 0) << raw.Err;
    EXPECT_THAT(raw.Err, Not(HasSubstr("Warning:")));
    const TSound sound = ReadWithSndfile(Folder / "raw.wav");
    ASSERT_EQ(sound.Channels, kRooms);
    EXPECT_EQ(sound.Format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT) << "the extensible form";
    for (int k = 0; k < kRooms; ++k) {
      const std::vector<float>& room = FRooms[static_cast<std::size_t>(c.Order[k])];
      const std::vector<float> recovered = SoundChannel(sound, k);
      const double error = accuracy::ErrorDb(recovered, room);
      std::printf("inputs %s, channel %d: %.1f dB\n", c.Inputs.c_str(), k, error);
      EXPECT_LT(error, -100) << c.Inputs << ", channel " << k;
      EXPECT_LT(accuracy::TailDb(recovered, room.size(), room), -100)
          << c.Inputs << ", channel " << k;
      EXPECT_EQ(PeakAt(recovered), static_cast<std::size_t>(kFlight[c.Order[k]]));
    }

    std::vector<std::string> args = Args({"--inputs", c.Inputs}, "normalized.wav");
    std::erase(args, "--no-normalize");
    const TCliRun normalized = RunCli(args, Folder.Path());
    ASSERT_EQ(normalized.ExitCode, 0) << normalized.Err;
    const TSound scaled = ReadWithSndfile(Folder / "normalized.wav");
    ASSERT_EQ(scaled.Channels, kRooms);
    float loudest = 0;
    for (int k = 0; k < kRooms; ++k)
      loudest = std::max(loudest, Peak(SoundChannel(scaled, k)));
    EXPECT_NEAR(loudest, std::pow(10.0, -0.1 / 20), 1e-6);
    const double factor = Peak(SoundChannel(scaled, 0)) / Peak(SoundChannel(sound, 0));
    for (int k = 1; k < kRooms; ++k)
      EXPECT_NEAR(Peak(SoundChannel(scaled, k)) / Peak(SoundChannel(sound, k)), factor,
                  factor * 1e-5)
          << c.Inputs << ", channel " << k;
    // The rooms' own 6 dB steps, through the measurement.
    for (int k = 0; k < kRooms; ++k)
      EXPECT_NEAR(20 * std::log10(Peak(SoundChannel(scaled, k)) / loudest), -6.0206 * c.Order[k],
                  1e-3)
          << c.Inputs << ", channel " << k;
  }
}

// A device that reports no latency while its loop delays by 300 samples
// (two buffers of 128 and 44 more): without a reference every response
// lands 300 samples late; with the reference each lands at its own flight
// time, whatever the additional latency says. The reference leaves the
// result, or stays as its last channel with its peak at 0.
TEST_F(CliMulti, ReferencePutsEveryResponseAtItsTrueDelay) {
  const std::vector<std::string> device{"--sim-report-latency", "0", "--sim-buffer", "128",
                                        "--sim-delay",          "44"};
  struct TCase {
    std::vector<std::string> Options;
    int Shift;      // where the direct sound lands beyond its flight time
    bool Reference; // in the record
    bool Kept;      // as the last channel
  };
  const TCase cases[] = {
      {{"--inputs", "0,1,2,3"}, 300, false, false},
      {{"--inputs", "0,1,2,3", "--reference", "4"}, 0, true, false},
      {{"--inputs", "0,1,2,3", "--reference", "4", "--latency", "-777"}, 0, true, false},
      {{"--inputs", "0,1,2,3", "--reference", "4", "--keep-reference"}, 0, true, true},
      // Listed among the inputs, it leaves them all the same.
      {{"--inputs", "0,4,1,2,3", "--reference", "4"}, 0, true, false},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> extra = device;
    extra.insert(extra.end(), c.Options.begin(), c.Options.end());
    extra.push_back("--json");
    const std::string what = ::testing::PrintToString(c.Options);
    const TCliRun run = RunCli(Args(extra, "ir.wav"), Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << what << ": " << run.Err;
    const auto record = JsonFields(run.Out, Folder.Path());
    const TSound sound = ReadWithSndfile(Folder / "ir.wav");
    ASSERT_EQ(sound.Channels, kRooms + (c.Kept ? 1 : 0)) << what;
    for (int k = 0; k < kRooms; ++k) {
      const std::vector<float> truth = Delayed(FRooms[static_cast<std::size_t>(k)], c.Shift);
      const std::vector<float> recovered = SoundChannel(sound, k);
      EXPECT_EQ(PeakAt(recovered), static_cast<std::size_t>(kFlight[k] + c.Shift)) << what;
      const double error = accuracy::ErrorDb(recovered, truth);
      std::printf("%s, channel %d: %.1f dB\n", what.c_str(), k, error);
      EXPECT_LT(error, -100) << what << ", channel " << k;
    }
    if (c.Kept) {
      const std::vector<float> cable = SoundChannel(sound, kRooms);
      EXPECT_EQ(PeakAt(cable), 0u);
      EXPECT_NEAR(cable[0], 0.5f, 1e-5);
    }
    EXPECT_EQ(One(record, "reference"),
              c.Reference ? std::string("4 300 ") + (c.Kept ? "True" : "False") : "null")
        << what;
    EXPECT_EQ(One(record, "format.channels"), std::to_string(sound.Channels)) << what;
  }
}

// A reference that only hears noise, or nothing at all, has no peak to
// take a delay from: the measurement fails and saves nothing.
TEST_F(CliMulti, ReferenceWithoutAClearPeakFails) {
  struct TCase {
    const char* Noise;
    const char* Reason;
  };
  for (const TCase& c : {TCase{"-90", "shows no clear peak (PNR"},
                         TCase{"-200", "shows no clear peak (no peak at all"}}) {
    // Input 5 hears output 5, which plays nothing.
    std::vector<std::string> args =
        Args({"--inputs", "0,1", "--reference", "5", "--sim-channels", "6"}, "ir.wav");
    args[4] = c.Noise;
    const TCliRun run = RunCli(args, Folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << c.Noise << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("The timing reference (input 5 (Loopback In 6)) " +
                                   std::string(c.Reason)));
    EXPECT_FALSE(std::filesystem::exists(Folder / "ir.wav")) << c.Noise;
  }
}

// The gate's problems, each raised where it belongs and nowhere else; with
// --strict any warning exits with 3, the result saved all the same.
TEST_F(CliMulti, QualityGateRaisesEachProblemAndStrictExitsWithThree) {
  WriteWithSndfile(Folder / "loud.wav", {3.0f}, kRate); // a room with 10 dB of gain
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    std::vector<std::string> Warnings; // "<input> <problem>", in order
  };
  const TCase cases[] = {
      {"a clean measurement", {"measure"}, {}},
      {"a clean multi-input one",
       {"measure", "--sim-room", "rooms.wav", "--inputs", "0,1,2,3"},
       {}},
      {"clipping", {"measure", "--sim-room", "loud.wav"}, {"0 clipped"}},
      {"a silent input", {"measure", "--sim-noise", "-200", "--inputs", "0,1"}, {"1 silent"}},
      {"an input that hears only noise",
       {"measure", "--sim-noise", "-60", "--inputs", "1,0"},
       {"1 low_enr", "1 no_response"}},
      {"a noisy take", {"measure", "--sim-noise", "-20"}, {"0 low_enr", "0 low_inr"}},
      {"a short excitation in noise",
       {"measure", "--sim-noise", "-40", "--size", "4096"},
       {"0 low_inr"}},
      // The one-sample sweep's response is noise with a peak but no decay:
      // an INR that cannot be computed is no pass.
      {"a response without a decay",
       {"measure", "--noise-floor", "0", "--type", "lin", "--size", "1"},
       {"0 low_inr"}},
  };
  for (const TCase& c : cases) {
    for (const bool strict : {false, true}) {
      std::vector<std::string> args = c.Args;
      args.insert(args.end(), {"--json", "gate.wav"});
      if (strict) args.insert(args.begin() + 1, "--strict");
      std::filesystem::remove(Folder / "gate.wav");
      const TCliRun run = RunCli(args, Folder.Path());
      const std::string what = std::string(c.What) + (strict ? ", strict" : "");
      EXPECT_EQ(run.ExitCode, strict && !c.Warnings.empty() ? 3 : 0) << what << ": " << run.Err;
      EXPECT_TRUE(std::filesystem::exists(Folder / "gate.wav")) << what;
      const auto record = JsonFields(run.Out, Folder.Path());
      const auto warnings = record.find("warning");
      EXPECT_EQ(warnings == record.end() ? std::vector<std::string>{} : warnings->second,
                c.Warnings)
          << what;
      const std::vector<std::string> lines = Lines(run.Err);
      EXPECT_EQ(std::count_if(
                    lines.begin(), lines.end(),
                    [](const std::string& Line) { return Line.rfind("Warning: Input ", 0) == 0; }),
                static_cast<std::ptrdiff_t>(c.Warnings.size()))
          << what << ": " << run.Err;
      if (strict && !c.Warnings.empty()) {
        EXPECT_THAT(run.Err, HasSubstr("--strict was given; gate.wav is saved all the same"));
      }
    }
  }
}

// The clipping warning counts the samples at full scale and says when the
// first came: a unit impulse as the excitation, through a room of gain 3,
// clips exactly once per repetition, at the response's first sample.
TEST_F(CliMulti, ClippingWarningCountsAndTimesTheClippedSamples) {
  WriteWithSndfile(Folder / "loud.wav", {0.0f, 0.0f, 3.0f}, kRate);
  const TCliRun run = RunCli({"measure", "--type", "file", "--sim-room", "loud.wav", "--sim-noise",
                              "-200", "--noise-floor", "0", "--reps", "3", "gate.wav"},
                             Folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Sample 2 of the recording, at 44.1 kHz.
  EXPECT_THAT(
      run.Err,
      HasSubstr("Warning: Input 0 (Loopback In 1) clipped 3 times from 0.0454 ms: lower the "
                "output level or the input gain."));
}

// The record as JSON, in the INFO chunk that libsndfile and ffprobe read,
// and as "info" shows it.
TEST_F(CliMulti, ResultCarriesItsRecord) {
  const TCliRun run =
      RunCli({"measure", "--sim-room", "rooms.wav", "--inputs", "0,2", "--reference", "4", "--reps",
              "2", "--latency", "5", "--size", "16384", "--json", "--bits", "24", "rec?.wav"},
             Folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto record = JsonFields(run.Out, Folder.Path());
  EXPECT_EQ(One(record, "file"), "rec1.wav");
  EXPECT_THAT(One(record, "software"), ::testing::MatchesRegex("Zezavo [0-9]+\\.[0-9]+\\.[0-9]+"));
  EXPECT_THAT(One(record, "date"),
              ::testing::MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-9:]+Z"));
  EXPECT_EQ(One(record, "excitation"), "Log. Sweep 16384");
  EXPECT_EQ(One(record, "repetitions"), "2");
  EXPECT_EQ(One(record, "rate"), "44100");
  EXPECT_EQ(One(record, "device"), "Simulated Loopback");
  EXPECT_EQ(One(record, "output"), "0");
  EXPECT_EQ(record.at("channel"), (std::vector<std::string>{"0 Loopback In 1", "2 Loopback In 3"}));
  EXPECT_EQ(One(record, "reference"), "4 576 False");
  EXPECT_EQ(One(record, "latency.input"), "288");
  EXPECT_EQ(One(record, "latency.output"), "288");
  EXPECT_EQ(One(record, "latency.additional"), "5");
  EXPECT_EQ(One(record, "latency.aligned_by"), "0");
  EXPECT_EQ(One(record, "result"), "impulse_response");
  EXPECT_EQ(One(record, "gear"), "null");
  EXPECT_EQ(One(record, "format.channels"), "2");
  EXPECT_EQ(One(record, "format.bits"), "24");
  const double factor = std::stod(One(record, "normalization_factor"));

  const TSound sound = ReadWithSndfile(Folder / "rec1.wav");
  ASSERT_EQ(sound.Channels, 2);
  EXPECT_EQ(One(record, "format.frames"), std::to_string(sound.Frames()));
  // The factor is what scaled the loudest of the raw responses to -0.1 dBFS:
  // room 0's direct sound.
  EXPECT_NEAR(factor * FRooms[0][0], std::pow(10.0, -0.1 / 20), 1e-5);

  SF_INFO info{};
  SNDFILE* file = sf_open((Folder / "rec1.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  const auto text = [&](int Kind) {
    const char* value = sf_get_string(file, Kind);
    return std::string(value ? value : "");
  };
  const std::string comment = text(SF_STR_COMMENT);
  EXPECT_EQ(text(SF_STR_SOFTWARE), One(record, "software"));
  EXPECT_EQ(text(SF_STR_DATE), One(record, "date"));
  sf_close(file);
  for (const char* part :
       {"Excitation: Log. Sweep, 16384 samples", "Repetitions: 2", "Rate: 44100 Hz",
        "Device: Simulated Loopback", "Output: 0 (Loopback Out 1)",
        "Inputs: 0 (Loopback In 1), 2 (Loopback In 3)",
        "Reference: input 4 (Loopback In 5), delay 576 samples, left out",
        "Latency: input 288, output 288, additional 5, aligned by 0 samples",
        "Result: impulse response", "Gear: none", "Warnings: none"})
    EXPECT_THAT(comment, HasSubstr(part));

  RunTool("ffprobe -v error -show_entries format_tags=encoder,comment -of "
          "default=noprint_wrappers=1 rec1.wav > tags.txt",
          Folder.Path());
  std::FILE* tags = std::fopen((Folder / "tags.txt").c_str(), "r");
  ASSERT_NE(tags, nullptr);
  char line[4096];
  std::string probed;
  while (std::fgets(line, sizeof line, tags))
    probed += line;
  std::fclose(tags);
  EXPECT_THAT(probed, HasSubstr("TAG:encoder=" + One(record, "software")));
  EXPECT_THAT(probed, HasSubstr("TAG:comment=" + comment));

  const TCliRun shown = RunCli({"info", "rec1.wav"}, Folder.Path());
  ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_THAT(shown.Out, HasSubstr("Software:    " + One(record, "software")));
  EXPECT_THAT(shown.Out, HasSubstr("Comment:     " + comment));
  EXPECT_THAT(shown.Out, HasSubstr("Channels:    2"));
}

// What the options cannot mean together is refused before the device opens.
TEST_F(CliMulti, InputOptionsThatContradictAreUsageErrors) {
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    const char* Message;
  };
  const TCase cases[] = {
      {{"--input", "1", "--inputs", "0,1"}, 2, "--input and --inputs"},
      {{"--inputs", "0,1,0"}, 2, "Input 0 is chosen twice"},
      {{"--keep-reference"}, 2, "give it with --reference N"},
      {{"--reference", "1", "--no-deconvolve"}, 2, "--reference needs the deconvolution"},
      {{"--inputs", "3", "--reference", "3"}, 2, "both the only input and the timing reference"},
      {{"--inputs", "0,7"}, 1, "has 2 input channels (0 to 1), not input 7"},
      {{"--reference", "9"}, 1, "not input 9"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"measure"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("never.wav");
    const TCliRun run = RunCli(args, Folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << what << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << what;
    EXPECT_FALSE(std::filesystem::exists(Folder / "never.wav")) << what;
  }
}
