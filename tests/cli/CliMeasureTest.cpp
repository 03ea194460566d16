// "measure" through the binary on the simulated device: the room the device
// plays through comes back as the saved impulse response.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "CliTestSupport.h"
#include "measurement/AccuracyHarness.h"
#include "signal/Domain.h"
#include "signal/Generators.h"

namespace {
constexpr int kRate = 44100;

// A short room (direct sound at 0, a tail falling by 60 dB in 50 ms), scaled
// so that the sum of its absolute samples stays below 1: its answer to any
// excitation within full scale then cannot clip in the device's integers.
std::vector<float> Room() {
  std::vector<float> room = accuracy::SyntheticRoom(kRate, 0.1, 0.05);
  double sum = 0;
  for (float v : room)
    sum += std::fabs(v);
  for (float& v : room)
    v = static_cast<float>(v * 0.9 / sum);
  return room;
}

// Truth moved Shift samples later (earlier when negative), zeros where it
// has no sample.
std::vector<float> Shifted(const std::vector<float>& Truth, int Shift) {
  std::vector<float> moved(Truth.size() + static_cast<std::size_t>(std::max(Shift, 0)), 0.0f);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const auto from = static_cast<std::ptrdiff_t>(i) - Shift;
    if (from >= 0 && from < static_cast<std::ptrdiff_t>(Truth.size()))
      moved[i] = Truth[static_cast<std::size_t>(from)];
  }
  return moved;
}

// A measurement of the room with a quiet device and the raw result.
std::vector<std::string> QuietRoomArgs(const std::string& Output) {
  return {"measure", "--sim-room",     "room.wav", "--sim-noise", "-200", "--noise-floor",
          "0",       "--no-normalize", "--bits",   "32",          Output};
}

// The "Latency:" line's total.
int ReportedLatency(const std::string& Err) {
  for (const std::string& line : Lines(Err)) {
    int total = 0;
    if (std::sscanf(line.c_str(), "Latency: %d samples", &total) == 1) return total;
  }
  return INT32_MIN;
}

class CliMeasure : public ::testing::Test {
protected:
  void SetUp() override { WriteWithSndfile(Folder / "room.wav", FRoom, kRate); }
  TScratchFolder Folder;
  const std::vector<float> FRoom = Room();
};
} // namespace

// The sweeps are the same on every run and meet the deconvolution's own
// accuracy bound. The random excitations are drawn from the generator the
// host seeds from the clock, as in the window, so each run brings other
// spectral dips for the division to amplify (errors from -120 to -79 dB have
// been seen); the seeded bounds of the accuracy test do not apply, and a
// loose bound shows that the room came back.
TEST_F(CliMeasure, EveryExcitationRecoversTheRoom) {
  struct Case {
    const char* Type;
    double Bound; // dB
  };
  for (const Case& c :
       {Case{"log", -100}, Case{"lin", -100}, Case{"mls", -40}, Case{"noise", -40}}) {
    std::vector<std::string> args = QuietRoomArgs("ir.wav");
    args.insert(args.begin() + 1, {"--type", c.Type});
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.Type << ": " << run.Err;
    EXPECT_EQ(run.Out, "ir.wav\n");
    const TSound ir = ReadWithSndfile(Folder / "ir.wav");
    ASSERT_EQ(ir.Channels, 1);
    const double error = accuracy::ErrorDb(ir.Samples, FRoom);
    std::printf("%s: %.1f dB\n", c.Type, error);
    EXPECT_LT(error, c.Bound) << c.Type;
    EXPECT_LT(accuracy::TailDb(ir.Samples, FRoom.size(), FRoom), c.Bound) << c.Type;
  }
}

// Through a room that is a unit impulse, the recording is the excitation
// itself: the window's sweeps from 20 Hz (20 / rate as a 32-bit float) to
// half the rate, "MLS Noise" of +1 and -1, uniform "Random Noise", or the
// file's first channel.
TEST(CliExcitation, IsPlayedAsTheGeneratorsMakeIt) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "unit.wav", {1.0f}, kRate);
  RunTool("sox -D -V1 -R -n -r 44100 -c 2 -b 16 tone.wav synth 0.25 sine 300 sine 900",
          folder.Path());
  constexpr uint32_t kSize = 4096;
  const auto sweep = [](void (*Generate)(TTimeDomainChannel&, float, float), int Rate) {
    TTimeDomain domain;
    domain.Channels().Add();
    domain.SetMaximumTime(kSize);
    Generate(domain.Channels().Items(0), static_cast<float>(20.0 / Rate), 0.5f);
    // The host's digital clipping prevention holds what it plays to +-1.
    std::vector<float> played = domain.Channels().Items(0).ChannelData;
    for (float& v : played)
      v = std::clamp(v, -1.0f, 1.0f);
    return played;
  };
  const TSound tone = ReadWithSndfile(folder / "tone.wav");
  std::vector<float> toneLeft;
  for (std::size_t i = 0; i < tone.Samples.size(); i += 2)
    toneLeft.push_back(tone.Samples[i]);

  struct Case {
    std::vector<std::string> Args;
    std::vector<float> Expected; // empty: checked by its kind below
    float Tolerance;
  };
  const Case cases[] = {
      {{"--type", "log"}, sweep(GenerateLogSweep, 44100), 1e-7f},
      {{"--type", "log", "--rate", "48000"}, sweep(GenerateLogSweep, 48000), 1e-7f},
      {{"--type", "lin", "--rate", "96000"}, sweep(GenerateLinearSweep, 96000), 1e-7f},
      {{"--type", "mls"}, {}, 0},
      {{"--type", "noise"}, {}, 0},
      // 16-bit samples, read by our reader at a full scale of 32767; at the
      // device's rate, as an excitation file must be.
      {{"--excitation", "tone.wav"}, toneLeft, 1.0f / 32767},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{
        "measure",       "--sim-room", "unit.wav",        "--sim-noise", "-200",
        "--noise-floor", "0",          "--no-deconvolve", "--bits",      "32"};
    if (c.Args[0] != "--excitation") args.insert(args.end(), {"--size", std::to_string(kSize)});
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("recording.wav");
    const std::string what = ::testing::PrintToString(c.Args);
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << what << ": " << run.Err;
    const TSound recording = ReadWithSndfile(folder / "recording.wav");
    const std::size_t length = c.Expected.empty() ? kSize : c.Expected.size();
    ASSERT_GT(recording.Samples.size(), length) << what;
    const std::vector<float> played(
        recording.Samples.begin(), recording.Samples.begin() + static_cast<std::ptrdiff_t>(length));
    if (!c.Expected.empty()) {
      for (std::size_t i = 0; i < length; ++i)
        ASSERT_NEAR(played[i], c.Expected[i], c.Tolerance) << what << " at " << i;
    } else if (c.Args[1] == "mls") {
      const auto positive =
          std::count_if(played.begin(), played.end(), [](float v) { return v > 0; });
      EXPECT_THAT(played, ::testing::Each(::testing::AnyOf(::testing::FloatNear(1.0f, 1e-7f),
                                                           ::testing::FloatNear(-1.0f, 1e-7f))));
      EXPECT_NEAR(positive, kSize / 2, kSize / 10) << what;
    } else {
      // Uniform in [-1, 1): a quarter of the samples in each quarter of the range.
      const auto low =
          std::count_if(played.begin(), played.end(), [](float v) { return v < -0.5f; });
      EXPECT_THAT(played,
                  ::testing::Each(::testing::AllOf(::testing::Ge(-1.0f), ::testing::Lt(1.0f))));
      EXPECT_NEAR(low, kSize / 4, kSize / 20) << what;
    }
    // Then the room's silence.
    EXPECT_THAT(std::vector<float>(recording.Samples.begin() + static_cast<std::ptrdiff_t>(length),
                                   recording.Samples.end()),
                ::testing::Each(0.0f))
        << what;
  }
}

// The engine compensates the latency the device reports, whatever it is, and
// the additional latency moves the response: less shows it later, more
// earlier (its first samples are lost before the recording starts).
TEST_F(CliMeasure, ResponseIsAlignedByTheReportedLatency) {
  struct Case {
    int SimDelay, Latency;
    int Shift; // where the direct sound lands
  };
  for (const Case& c :
       {Case{64, 0, 0}, Case{1001, 0, 0}, Case{0, 0, 0}, Case{64, -300, 300}, Case{64, 5, -5}}) {
    std::vector<std::string> args = QuietRoomArgs("ir.wav");
    args.insert(args.begin() + 1, {"--sim-delay", std::to_string(c.SimDelay), "--latency",
                                   std::to_string(c.Latency)});
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Two buffers of 256 samples and the device's own delay, plus ours.
    EXPECT_EQ(ReportedLatency(run.Err), 2 * 256 + c.SimDelay + c.Latency) << run.Err;

    const TSound ir = ReadWithSndfile(Folder / "ir.wav");
    const std::vector<float> truth = Shifted(FRoom, c.Shift);
    const double error = accuracy::ErrorDb(ir.Samples, truth);
    std::printf("delay %d, latency %d: %.1f dB\n", c.SimDelay, c.Latency, error);
    EXPECT_LT(error, -100) << "delay " << c.SimDelay << ", latency " << c.Latency;
    if (c.Shift >= 0) {
      const auto peak =
          std::max_element(ir.Samples.begin(), ir.Samples.end(),
                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
      EXPECT_EQ(peak - ir.Samples.begin(), c.Shift);
    }
  }
}

// An excitation from a file: white noise that sox made, and the unit impulse
// that "--type file" plays without one.
TEST_F(CliMeasure, FileExcitationRecoversTheRoom) {
  RunTool("sox -D -V1 -R -n -r 44100 -b 32 -e floating-point noise.wav synth 1 whitenoise gain -3",
          Folder.Path());
  struct Case {
    std::vector<std::string> Args;
    double Bound; // dB
  };
  for (const Case& c : {Case{{"--excitation", "noise.wav"}, -80}, Case{{"--type", "file"}, -100}}) {
    std::vector<std::string> args = QuietRoomArgs("ir.wav");
    args.insert(args.begin() + 1, c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TSound ir = ReadWithSndfile(Folder / "ir.wav");
    const double error = accuracy::ErrorDb(ir.Samples, FRoom);
    std::printf("%s: %.1f dB\n", c.Args.back().c_str(), error);
    EXPECT_LT(error, c.Bound) << c.Args.back();
  }
}

// Without the deconvolver the saved file is the recording: the excitation
// convolved with the room and, with --sim-nonlinear, shaped by the
// polynomial, checked against a direct sum in double precision.
TEST_F(CliMeasure, WithoutDeconvolutionTheRecordingIsSaved) {
  RunTool("sox -D -V1 -R -n -r 44100 -b 32 -e floating-point sweep.wav synth 0.5 sine 50:15000 "
          "gain -6",
          Folder.Path());
  const TSound excitation = ReadWithSndfile(Folder / "sweep.wav");
  struct Case {
    std::string Nonlinear;
    std::vector<double> Coefficients; // a2, a3, ...
  };
  for (const Case& c : {Case{"", {}}, Case{"0.4,-0.2,0.1", {0.4, -0.2, 0.1}}}) {
    std::vector<std::string> args = QuietRoomArgs("recording.wav");
    args.insert(args.begin() + 1, {"--excitation", "sweep.wav", "--no-deconvolve"});
    if (!c.Nonlinear.empty()) args.insert(args.begin() + 1, {"--sim-nonlinear", c.Nonlinear});
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, ::testing::Not(::testing::HasSubstr("Deconvolution")));
    const TSound recording = ReadWithSndfile(Folder / "recording.wav");
    ASSERT_GT(recording.Frames(), excitation.Frames() + FRoom.size());
    constexpr std::size_t kChecked = 30000;
    for (std::size_t n = 0; n < kChecked; ++n) {
      double u = 0;
      for (std::size_t k = 0; k <= n && k < FRoom.size(); ++k)
        if (n - k < excitation.Samples.size())
          u += static_cast<double>(FRoom[k]) * excitation.Samples[n - k];
      double expected = u, power = u;
      for (double a : c.Coefficients)
        expected += a * (power *= u);
      // The device's 32-bit integers round the answer.
      ASSERT_NEAR(recording.Samples[n], expected, 1e-6) << c.Nonlinear << ", sample " << n;
    }
  }
}

// The gear's response is divided out: a gain of g in the gear scales the
// result by 1/g.
TEST_F(CliMeasure, GearFileIsDividedOut) {
  const TCliRun plain = RunCli(QuietRoomArgs("plain.wav"), Folder.Path());
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  const TSound reference = ReadWithSndfile(Folder / "plain.wav");
  for (const float gain : {1.0f, 0.5f, 0.25f}) {
    WriteWithSndfile(Folder / "gear.wav", {gain}, kRate);
    std::vector<std::string> args = QuietRoomArgs("geared.wav");
    args.insert(args.begin() + 1, {"--gear", "gear.wav"});
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TSound geared = ReadWithSndfile(Folder / "geared.wav");
    ASSERT_EQ(geared.Samples.size(), reference.Samples.size());
    for (std::size_t i = 0; i < FRoom.size(); ++i)
      ASSERT_NEAR(geared.Samples[i], reference.Samples[i] / gain, 1e-6) << gain << " at " << i;
  }
}

TEST_F(CliMeasure, NormalizedResultPeaksAtMinusPointOneDecibel) {
  std::vector<std::string> args = QuietRoomArgs("ir.wav");
  std::erase(args, "--no-normalize");
  const TCliRun run = RunCli(args, Folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TSound ir = ReadWithSndfile(Folder / "ir.wav");
  float peak = 0;
  for (float v : ir.Samples)
    peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, std::pow(10.0, -0.1 / 20), 1e-6);
}

// The result writer as the window sets it up: mono, at the device's rate,
// 16 or 24-bit PCM or 32-bit float.
TEST_F(CliMeasure, ResultFileHasTheChosenFormatAndTheDeviceRate) {
  struct Case {
    std::vector<std::string> Args;
    int Rate, Subtype;
  };
  for (const Case& c :
       {Case{{}, 44100, SF_FORMAT_PCM_16}, Case{{"--bits", "16"}, 48000, SF_FORMAT_PCM_16},
        Case{{"--bits", "24"}, 96000, SF_FORMAT_PCM_24},
        Case{{"--bits", "32"}, 48000, SF_FORMAT_FLOAT}}) {
    std::vector<std::string> args{
        "measure", "--size", "4096", "--noise-floor", "0", "--rate", std::to_string(c.Rate),
        "ir.wav"};
    args.insert(args.begin() + 1, c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, ::testing::HasSubstr(std::to_string(c.Rate) + " Hz"));
    const TSound ir = ReadWithSndfile(Folder / "ir.wav");
    EXPECT_EQ(ir.Channels, 1);
    EXPECT_EQ(ir.SampleRate, c.Rate);
    EXPECT_EQ(ir.Format, SF_FORMAT_WAV | c.Subtype) << std::hex << ir.Format;
    EXPECT_GT(ir.Frames(), 0u);
  }
}

namespace {
// A fast measurement for the tests that look at names and texts only.
std::vector<std::string> FastArgs(std::vector<std::string> Extra, const std::string& Output) {
  std::vector<std::string> args{"measure", "--size", "4096", "--noise-floor", "0"};
  args.insert(args.end(), Extra.begin(), Extra.end());
  args.push_back(Output);
  return args;
}

void Touch(const std::filesystem::path& File) {
  std::filesystem::create_directories(File.parent_path());
  std::ofstream(File) << "not a sound file";
}
} // namespace

TEST(CliResultNumbering, QuestionMarkBecomesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> Existing;
    std::string Pattern, Expected;
  };
  const Case cases[] = {
      {{}, "ir?.wav", "ir1.wav"},
      {{"ir1.wav", "ir2.wav"}, "ir?.wav", "ir3.wav"},
      {{"ir1.wav", "ir2.wav", "ir3.wav", "ir4.wav", "ir5.wav", "ir6.wav", "ir7.wav", "ir8.wav",
        "ir9.wav", "ir10.wav"},
       "ir?.wav",
       "ir11.wav"},
      {{"ir2.wav"}, "ir?.wav", "ir1.wav"},
      {{"take1-1.wav"}, "take?-?.wav", "take1-?.wav"},
      {{"sub/ir1.wav"}, "sub/ir?.wav", "sub/ir2.wav"},
      {{"fixed.wav"}, "fixed.wav", "fixed.wav"},
  };
  for (const Case& c : cases) {
    TScratchFolder folder;
    for (const std::string& name : c.Existing)
      Touch(folder / name);
    const TCliRun run = RunCli(FastArgs({}, c.Pattern), folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.Pattern << ": " << run.Err;
    EXPECT_EQ(run.Out, c.Expected + "\n") << c.Pattern;
    EXPECT_EQ(ReadWithSndfile(folder / c.Expected).Channels, 1) << c.Pattern;
    for (const std::string& name : c.Existing)
      if (name != c.Expected) {
        std::ifstream in(folder / name);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "not a sound file") << name << " was overwritten";
      }
  }
}

TEST(CliResultNumbering, CountsAfreshAtEveryStart) {
  TScratchFolder folder;
  for (const char* expected : {"ir1.wav\n", "ir2.wav\n", "ir3.wav\n"})
    EXPECT_EQ(RunCli(FastArgs({}, "ir?.wav"), folder.Path()).Out, expected);
  std::filesystem::remove(folder / "ir2.wav");
  EXPECT_EQ(RunCli(FastArgs({}, "ir?.wav"), folder.Path()).Out, "ir2.wav\n");
}

// Progress on stderr: the system's status texts, a line each, in order,
// after four lines on the device and the excitation.
TEST(CliProgress, StatusTextsInOrder) {
  const auto then = [](std::vector<std::string> First, const std::vector<std::string>& Rest) {
    First.insert(First.end(), Rest.begin(), Rest.end());
    return First;
  };
  const std::vector<std::string> finish{"Deconvolution in Progress... ", "Normalizing...",
                                        "Saving... ", "Done!"};
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {{}, then({"Repetition: 1"}, finish)},
      {{"--reps", "3"}, then({"Repetition: 1", "Repetition: 2", "Repetition: 3"}, finish)},
      {{"--no-normalize"},
       {"Repetition: 1", "Deconvolution in Progress... ", "Saving... ", "Done!"}},
      {{"--no-deconvolve"}, {"Repetition: 1", "Saving... ", "Done!"}},
  };
  for (const Case& c : cases) {
    TScratchFolder folder;
    const TCliRun run = RunCli(FastArgs(c.Args, "ir.wav"), folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Err);
    ASSERT_GE(lines.size(), 4u) << run.Err;
    EXPECT_THAT(lines[0], ::testing::StartsWith("Device: Simulated Loopback, 44100 Hz"));
    EXPECT_THAT(lines[1], ::testing::StartsWith("Channels: input 0"));
    EXPECT_THAT(lines[2], ::testing::StartsWith("Latency: "));
    EXPECT_EQ(lines[3], "Excitation: Log. Sweep, 4096 samples");
    lines.erase(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(lines, c.Expected);
  }
}

// The noise phase reports the level of the device's noise: uniform noise
// peaks at its level, and its mean absolute value is half of that (-6.02 dB).
TEST(CliProgress, NoiseFloorSummaryShowsTheDeviceNoise) {
  for (const int level : {-90, -70, -50}) {
    TScratchFolder folder;
    const TCliRun run = RunCli({"measure", "--size", "4096", "--noise-floor", "1", "--sim-noise",
                                std::to_string(level), "ir.wav"},
                               folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Err);
    ASSERT_GE(lines.size(), 7u) << run.Err;
    EXPECT_EQ(lines[4], "Noisefloor Measurement");
    double mean = 0, peak = 0;
    char end = 0;
    ASSERT_EQ(std::sscanf(lines[5].c_str(), "RMS: %lfdB Peak: %lfd%c", &mean, &peak, &end), 3)
        << lines[5];
    EXPECT_EQ(end, 'B') << lines[5];
    EXPECT_NEAR(mean, level - 6.02, 0.1) << lines[5];
    EXPECT_NEAR(peak, level, 0.01) << lines[5];
    EXPECT_EQ(lines[6], "Repetition: 1");
  }
}

TEST(CliProgress, QuietLeavesOnlyTheResultPath) {
  TScratchFolder folder;
  const TCliRun run = RunCli(FastArgs({"--quiet"}, "ir.wav"), folder.Path());
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, "ir.wav\n");
}

// Output i of the simulated device plays into input i; any other input hears
// only the device's noise, here none, so its response is all zero.
TEST_F(CliMeasure, ChannelsChooseTheLoop) {
  struct Case {
    const char* Input;
    const char* Output;
    bool Loop;
  };
  for (const Case& c : {Case{"1", "1", true}, Case{"0", "1", false}, Case{"1", "0", false}}) {
    std::vector<std::string> args = QuietRoomArgs("ir.wav");
    args.insert(args.begin() + 1, {"--input", c.Input, "--output", c.Output});
    std::filesystem::remove(Folder / "ir.wav");
    const TCliRun run = RunCli(args, Folder.Path());
    if (c.Loop) {
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      const TSound ir = ReadWithSndfile(Folder / "ir.wav");
      EXPECT_LT(accuracy::ErrorDb(ir.Samples, FRoom), -100) << c.Input << " from " << c.Output;
    } else {
      // Nothing came back: a failure, and no file of zeros.
      EXPECT_EQ(run.ExitCode, 1) << c.Input << " from " << c.Output;
      EXPECT_THAT(run.Err, ::testing::HasSubstr("The impulse response is all zero"));
      EXPECT_FALSE(std::filesystem::exists(Folder / "ir.wav"));
    }
  }
}

// In real time the device paces its buffers by the clock; what it plays and
// records is the same, and so is the result.
TEST(CliSimulatedDevice, RealTimeGivesTheSameResultAsFast) {
  TScratchFolder folder;
  const std::vector<std::string> args{
      "measure", "--size", "4096", "--noise-floor", "0", "--max-length", "1", "--bits", "32"};
  std::vector<std::string> fast = args, realTime = args;
  fast.push_back("fast.wav");
  realTime.insert(realTime.end(), {"--sim-realtime", "realtime.wav"});
  ASSERT_EQ(RunCli(fast, folder.Path()).ExitCode, 0);
  const TCliRun run = RunCli(realTime, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TSound a = ReadWithSndfile(folder / "fast.wav"),
               b = ReadWithSndfile(folder / "realtime.wav");
  ASSERT_GT(a.Samples.size(), 0u);
  EXPECT_EQ(a.Samples, b.Samples);
}

// On a terminal the same lines appear, with a bar redrawn under them that is
// taken off again at the end.
TEST(CliProgress, TerminalShowsABar) {
  TScratchFolder folder;
  const TCliRun run = RunCliOnTerminal(FastArgs({}, "ir.wav"), folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "ir.wav\n");
  const std::string redraw = "\r\033[K";
  EXPECT_THAT(run.Err, ::testing::HasSubstr(redraw + "[#########.....................] 33%"));
  EXPECT_THAT(run.Err, ::testing::HasSubstr(redraw + "[##############################] 100%"));
  EXPECT_THAT(run.Err, ::testing::HasSubstr(redraw + "Done!"));
  // The bar says the time as well: a percentage stays through a whole
  // repetition. It is gone at the end.
  EXPECT_THAT(run.Err, ::testing::ContainsRegex("33% [0-9]+\\.[0-9] s / [0-9]+\\.[0-9] s"));
  ASSERT_THAT(run.Err, ::testing::EndsWith(redraw));
  const std::size_t last = run.Err.rfind(redraw, run.Err.size() - redraw.size() - 1);
  ASSERT_NE(last, std::string::npos);
  EXPECT_THAT(run.Err.substr(last),
              ::testing::StartsWith(redraw + "[##############################] 100%"));
  // Every status text is a line of its own, as without a terminal (the
  // terminal turns each line end into CR LF).
  for (const char* text : {"Repetition: 1", "Saving... ", "Done!"})
    EXPECT_THAT(run.Err, ::testing::HasSubstr(std::string(text) + "\r\n")) << text;
}

// Ctrl-C during a measurement stops the device and saves nothing.
TEST(CliProgress, InterruptStopsTheMeasurement) {
  TScratchFolder folder;
  // In real time, with a long noise phase, so the signal arrives mid-way.
  const TCliRun run =
      RunCliOnTerminal({"measure", "--sim-realtime", "--noise-floor", "9", "ir.wav"}, folder.Path(),
                       "Noisefloor Measurement");
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_THAT(run.Err, ::testing::HasSubstr("Interrupted"));
  EXPECT_THAT(run.Err, ::testing::Not(::testing::HasSubstr("Repetition: 1")));
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "ir.wav"));
}
