// "measure --outputs": several loudspeakers in one run, through the binary
// on the simulated device, each output with a room file of its own (file
// k's channel i plays the k-th output into input i). The rooms are the
// truth: the results must equal them, with the levels between the outputs
// kept by the one normalisation factor. libsndfile reads what the program
// wrote, python's json module its record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "measurement/AccuracyHarness.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 44100;

// A room: direct sound after Flight samples, a decay of DecaySeconds
// (60 dB), all scaled by Gain.
std::vector<float> Room(int Flight, double DecaySeconds, double Gain, uint32_t Seed,
                        double Seconds = 0.3) {
  std::vector<float> room(static_cast<std::size_t>(Flight), 0.0f);
  const std::vector<float> tail = accuracy::SyntheticRoom(kRate, Seconds, DecaySeconds, Seed);
  room.insert(room.end(), tail.begin(), tail.end());
  for (float& v : room)
    v = static_cast<float>(v * Gain);
  return room;
}

double Dot(const std::vector<float>& A, const std::vector<float>& B) {
  double sum = 0;
  for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
    sum += static_cast<double>(A[i]) * B[i];
  return sum;
}

// The gain that best maps Truth onto Measured (least squares), and the
// error left, in dB re the measured energy, over Truth's length.
struct TFit {
  double Gain, ErrorDb;
};
TFit Fit(const std::vector<float>& Measured, const std::vector<float>& Truth) {
  const double gain = Dot(Measured, Truth) / Dot(Truth, Truth);
  double error = 0, energy = 0;
  for (std::size_t i = 0; i < std::min(Measured.size(), Truth.size()); ++i) {
    const double e = Measured[i] - gain * Truth[i];
    error += e * e;
    energy += static_cast<double>(Measured[i]) * Measured[i];
  }
  return {gain, 10 * std::log10(error / energy)};
}

// Lines "key=value" python printed of the run's --json object.
std::map<std::string, std::string> RunFields(const std::string& Json,
                                             const std::filesystem::path& Folder) {
  const std::filesystem::path file = Folder / "run.json";
  std::FILE* out = std::fopen(file.c_str(), "w");
  std::fputs(Json.c_str(), out);
  std::fclose(out);
  const std::optional<std::string> printed = RunPythonScript(std::string(kStrictJsonPython) + R"(
record = strict_load(sys.argv[1])
print("files=" + ",".join(f["file"] for f in record["files"]))
print("outputs=" + ",".join(str(f["output"]["output"]) for f in record["files"]))
print("factors=" + ",".join(repr(f["normalization_factor"]) for f in record["files"]))
print("factor=" + repr(record["normalization_factor"]))
print("delays=" + ",".join(str(f["reference"]["delay_samples"]) if f["reference"] else "none"
                           for f in record["files"]))
run = record["run"]
print("overlap=" + str(run["overlap"]))
print("offsets=" + ("none" if run["offsets_samples"] is None
                    else ",".join(str(o) for o in run["offsets_samples"])))
print("decay=" + str(run["decay_samples"]))
print("samples=" + str(run["samples"]))
print("seconds=" + repr(run["seconds"]))
)",
                                                             {file.string()});
  std::map<std::string, std::string> fields;
  if (!printed) {
    ADD_FAILURE() << "python could not read the record: " << Json;
    return fields;
  }
  for (const std::string& line : Lines(*printed)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

float Peak(const std::vector<float>& Samples) {
  float peak = 0;
  for (float v : Samples)
    peak = std::max(peak, std::fabs(v));
  return peak;
}

std::size_t PeakAt(const std::vector<float>& Samples) {
  return static_cast<std::size_t>(
      std::max_element(Samples.begin(), Samples.end(),
                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
      Samples.begin());
}
} // namespace

// Two loudspeakers, two microphones: output k's room file has a channel per
// input. Every result channel equals its room channel, and the four gains
// keep their relation within 0.01 dB, which only one factor for both files
// can give (each normalised on its own would put both peaks at -0.1 dBFS).
TEST(CliOutputs, EachOutputEqualsItsRoomWithTheLevelsBetweenThemKept) {
  TScratchFolder folder;
  // Gains in dB of output k into input i; output 1 is 7.3 dB quieter.
  const double gains[2][2] = {{-3.0, -8.0}, {-10.3, -12.5}};
  std::vector<std::vector<float>> truth[2];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 2; ++i)
      truth[k].push_back(Room(7 * (k + 1) + 5 * i, 0.15 + 0.05 * i,
                              0.1 * std::pow(10.0, gains[k][i] / 20),
                              static_cast<uint32_t>(3 + 2 * k + i)));
    WriteWithSndfile(folder / ("room" + std::to_string(k) + ".wav"), Interleaved(truth[k]), kRate,
                     2);
  }
  const TCliRun run = RunCli({"measure", "--outputs", "0,1", "--inputs", "0,1", "--sim-room",
                              "room0.wav", "--sim-room", "room1.wav", "--sim-noise", "-200",
                              "--bits", "32", "--json", "survey?.wav"},
                             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto fields = RunFields(run.Out, folder.Path());
  EXPECT_EQ(fields.at("files"), "survey1-o0.wav,survey1-o1.wav");
  EXPECT_EQ(fields.at("outputs"), "0,1");
  EXPECT_EQ(fields.at("overlap"), "False");
  // One factor, stated in each file's record and for the run.
  EXPECT_EQ(fields.at("factors"), fields.at("factor") + "," + fields.at("factor"));

  double measured[2][2];
  float loudest = 0;
  for (int k = 0; k < 2; ++k) {
    const TSound sound = ReadWithSndfile(folder / ("survey1-o" + std::to_string(k) + ".wav"));
    ASSERT_EQ(sound.Channels, 2);
    for (int i = 0; i < 2; ++i) {
      const std::vector<float> result = SoundChannel(sound, i);
      loudest = std::max(loudest, Peak(result));
      const TFit fit = Fit(result, truth[k][static_cast<std::size_t>(i)]);
      EXPECT_LT(fit.ErrorDb, -60) << "output " << k << ", input " << i;
      measured[k][i] = 20 * std::log10(fit.Gain);
    }
  }
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 2; ++i)
      // The rooms hold the levels: one scale maps every one onto its result.
      EXPECT_NEAR(measured[k][i] - measured[0][0], 0.0, 0.01) << "output " << k << ", input " << i;
  // The loudest of all, and only it, reaches -0.1 dBFS.
  EXPECT_NEAR(20 * std::log10(loudest), -0.1, 0.001);

  // The next run takes the next number for the whole set, even where only
  // one of its names is taken.
  std::filesystem::rename(folder / "survey1-o0.wav", folder / "survey2-o1.wav");
  const TCliRun again = RunCli({"measure", "--quiet", "--outputs", "0,1", "--sim-room", "room0.wav",
                                "--sim-room", "room1.wav", "survey?.wav"},
                               folder.Path());
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_EQ(again.Out, "survey3-o0.wav\nsurvey3-o1.wav\n");
  std::filesystem::rename(folder / "survey2-o1.wav", folder / "survey1-o0.wav");

  const TCliRun info = RunCli({"info", "survey1-o1.wav"}, folder.Path());
  EXPECT_THAT(info.Out, HasSubstr("Output: 1 (Loopback Out 2)"));
  EXPECT_THAT(info.Out, HasSubstr("(shared by outputs 0, 1)"));
}

// A device that reports no latency at all: without a reference every
// response would start 576 samples late. The reference output plays the
// sweep with each output (overlapped too), a cable into the reference
// input, so both responses start at their own flight time.
TEST(CliOutputs, AReferenceOutputTimesEveryLoudspeakerAtItsTrueDelay) {
  TScratchFolder folder;
  const int flights[2] = {13, 40};
  std::vector<float> truth[2];
  for (int k = 0; k < 2; ++k) {
    truth[k] = Room(flights[k], 0.12, 0.08 / (k + 1), static_cast<uint32_t>(21 + k));
    WriteWithSndfile(folder / ("room" + std::to_string(k) + ".wav"), truth[k], kRate);
  }
  for (const bool overlap : {false, true}) {
    std::vector<std::string> args{"measure",   "--outputs",
                                  "0,1",       "--reference-output",
                                  "2",         "--reference",
                                  "2",         "--sim-channels",
                                  "3",         "--sim-report-latency",
                                  "0",         "--sim-room",
                                  "room0.wav", "--sim-room",
                                  "room1.wav", "--sim-noise",
                                  "-200",      "--max-length",
                                  "2",         "--bits",
                                  "32",        "--json",
                                  "timed.wav"};
    if (overlap) args.push_back("--overlap");
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto fields = RunFields(run.Out, folder.Path());
    EXPECT_EQ(fields.at("overlap"), overlap ? "True" : "False");
    EXPECT_EQ(fields.at("delays"), "576,576");
    for (int k = 0; k < 2; ++k) {
      const std::vector<float> result =
          ReadWithSndfile(folder / ("timed-o" + std::to_string(k) + ".wav")).Samples;
      EXPECT_EQ(PeakAt(result), static_cast<std::size_t>(flights[k]))
          << "output " << k << (overlap ? ", overlapped" : "");
      EXPECT_LT(Fit(result, truth[k]).ErrorDb, -60)
          << "output " << k << (overlap ? ", overlapped" : "");
    }
  }
}

// Overlapped sweeps give the responses the sequential run gives, in less
// time; each output's sweep starts a gap after the previous one's.
TEST(CliOutputs, OverlappedSweepsGiveTheSequentialResponses) {
  TScratchFolder folder;
  constexpr int kOutputs = 3;
  for (int k = 0; k < kOutputs; ++k)
    WriteWithSndfile(folder / ("room" + std::to_string(k) + ".wav"),
                     Room(9 * k, 0.2 + 0.05 * k, 0.1 / (k + 1), static_cast<uint32_t>(31 + k)),
                     kRate);
  const auto measure = [&](const std::string& Name, bool Overlap) {
    std::vector<std::string> args{"measure",   "--outputs",    "0,1,2",     "--sim-channels",
                                  "3",         "--sim-room",   "room0.wav", "--sim-room",
                                  "room1.wav", "--sim-room",   "room2.wav", "--sim-noise",
                                  "-200",      "--max-length", "2",         "--bits",
                                  "32",        "--json",       Name};
    if (Overlap) args.push_back("--overlap");
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return RunFields(run.Out, folder.Path());
  };
  const auto sequential = measure("seq.wav", false);
  const auto overlapped = measure("ovl.wav", true);
  ASSERT_EQ(overlapped.at("overlap"), "True");
  EXPECT_EQ(sequential.at("offsets"), "none");
  // The gap leaves the decay (2 s less the sweep) and the second harmonic's
  // lead with its window: L ln 2 + L ln(3/2) / 2, L = E / ln(22050 / 20).
  const double l = 65536 / std::log(22050.0 / 20.0);
  const long decay = 2 * kRate - 65536;
  EXPECT_EQ(overlapped.at("decay"), std::to_string(decay));
  const long gap =
      std::stol(overlapped.at("offsets").substr(overlapped.at("offsets").find(',') + 1));
  EXPECT_NEAR(gap - decay, l * std::log(2.0) + l * std::log(1.5) / 2, 2.0);
  EXPECT_EQ(overlapped.at("offsets"), "0," + std::to_string(gap) + "," + std::to_string(2 * gap));
  EXPECT_LT(std::stod(overlapped.at("seconds")), 0.8 * std::stod(sequential.at("seconds")));
  for (int k = 0; k < kOutputs; ++k) {
    const std::string suffix = "-o" + std::to_string(k) + ".wav";
    const TSound a = ReadWithSndfile(folder / ("ovl" + suffix));
    const TSound b = ReadWithSndfile(folder / ("seq" + suffix));
    EXPECT_EQ(a.Frames(), static_cast<std::size_t>(decay));
    EXPECT_LT(accuracy::ErrorDb(a.Samples, b.Samples), -60) << "output " << k;
  }
}

TEST(CliOutputs, RefusesWhatCannotMakeARunOfOutputs) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "room.wav", Room(0, 0.1, 0.1, 5), kRate);
  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } cases[] = {
      {{"--outputs", "0,1", "--output", "1"}, "--output and --outputs both choose the output"},
      {{"--outputs", "0,1,0"}, "names output 0 twice"},
      {{"--outputs", "0,1", "--reference-output", "2"}, "give that input with --reference N"},
      {{"--outputs", "0,1", "--reference-output", "1", "--reference", "1"},
       "is also one of --outputs"},
      {{"--reference-output", "1", "--reference", "1"}, "give them with --outputs"},
      {{"--overlap"}, "give them with --outputs"},
      {{"--outputs", "0,1", "--sim-room", "room.wav", "--sim-room", "room.wav", "--sim-room",
        "room.wav"},
       "--sim-room is given 3 times for 2 outputs"},
      {{"--outputs", "0,1", "--overlap", "--type", "lin"}, "--overlap needs a log or sync sweep"},
      {{"--outputs", "0,1", "--overlap", "--max-length", "0"}, "give --max-length S (not 0)"},
      // 20 s less the sweep is far longer than the sweep itself.
      {{"--outputs", "0,1", "--overlap"}, "overlapping gains nothing"},
      {{"--outputs", "0,1", "--no-deconvolve"}, "drop --no-deconvolve"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"measure", "--quiet"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("out.wav");
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << c.Says << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
    EXPECT_FALSE(std::filesystem::exists(folder / "out-o0.wav")) << c.Says;
  }
}
