// The device's gain and attenuation on the command line: the attenuation
// lowers what is played, the gain raises what is recorded, both by their
// decibels' closed-form factor; the normalised response does not change.
// libsndfile reads what the program saved.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 44100;

// A room whose answer to a full-scale excitation stays below 0.4, so that
// 6 dB of gain cannot reach full scale.
const std::vector<float> kRoom{0.25f, 0.0f, -0.1f, 0.0f, 0.0f, 0.05f};

double Factor(double Decibels) {
  return std::pow(10.0, Decibels / 20.0);
}

// The samples both takes recorded: a quieter take ends sooner, when its
// decay reaches the -80 dBFS the engine stops at.
std::size_t Common(const TSound& A, const TSound& B) {
  const std::size_t n = std::min(A.Samples.size(), B.Samples.size());
  EXPECT_GT(n, 16384u + kRoom.size());
  return n;
}

float Peak(const std::vector<float>& Samples) {
  float peak = 0.0f;
  for (float v : Samples)
    peak = std::max(peak, std::fabs(v));
  return peak;
}

double NormalizationFactor(const std::string& Json) {
  const std::string key = "\"normalization_factor\": ";
  const std::size_t at = Json.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << Json;
    return 0.0;
  }
  return std::stod(Json.substr(at + key.size()));
}

class CliDeviceLevels : public ::testing::Test {
protected:
  void SetUp() override { WriteWithSndfile(Folder / "room.wav", kRoom, kRate); }
  // A quiet take of the room into Output with Extra options; the JSON record.
  std::string Measure(const std::string& Output, const std::vector<std::string>& Extra) {
    std::vector<std::string> args{"measure", "--sim-room", "room.wav",      "--sim-noise", "-200",
                                  "--size",  "16384",      "--noise-floor", "0",           "--bits",
                                  "32",      "--json",     "--quiet"};
    args.insert(args.end(), Extra.begin(), Extra.end());
    args.push_back(Output);
    const TCliRun run = RunCli(args, Folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
  }
  TScratchFolder Folder;
};
} // namespace

// --attenuation -20 plays 20 dB lower: the recording's peak is 20 dB lower
// (every sample a tenth), while the normalised response is the same.
TEST_F(CliDeviceLevels, AttenuationPlaysLowerAndTheNormalisedResponseStays) {
  Measure("plain.wav", {"--no-deconvolve"});
  Measure("low.wav", {"--no-deconvolve", "--attenuation", "-20"});
  const TSound plain = ReadWithSndfile(Folder / "plain.wav");
  const TSound low = ReadWithSndfile(Folder / "low.wav");
  ASSERT_GT(Peak(plain.Samples), 0.1f);
  EXPECT_NEAR(20 * std::log10(Peak(low.Samples) / Peak(plain.Samples)), -20.0, 1e-4);
  const std::size_t frames = Common(low, plain);
  for (std::size_t i = 0; i < frames; ++i)
    ASSERT_NEAR(low.Samples[i], plain.Samples[i] * Factor(-20), 1e-6) << i;

  const double plainFactor = NormalizationFactor(Measure("plain-ir.wav", {}));
  const double lowFactor = NormalizationFactor(Measure("low-ir.wav", {"--attenuation", "-20"}));
  // The response came back 20 dB lower and was raised by as much.
  EXPECT_NEAR(lowFactor / plainFactor, Factor(20), 1e-4 * Factor(20));
  const TSound plainIr = ReadWithSndfile(Folder / "plain-ir.wav");
  const TSound lowIr = ReadWithSndfile(Folder / "low-ir.wav");
  EXPECT_NEAR(Peak(lowIr.Samples), Factor(-0.1), 1e-6);
  const std::size_t responseFrames = Common(lowIr, plainIr);
  for (std::size_t i = 0; i < responseFrames; ++i)
    ASSERT_NEAR(lowIr.Samples[i], plainIr.Samples[i], 1e-5) << i;
}

// The gain scales what every input delivers; with the attenuation the two
// factors multiply.
TEST_F(CliDeviceLevels, GainScalesTheRecording) {
  Measure("plain.wav", {"--no-deconvolve"});
  const TSound plain = ReadWithSndfile(Folder / "plain.wav");
  struct Case {
    std::vector<std::string> Args;
    double Decibels;
  };
  for (const Case& c : {Case{{"--gain", "6"}, 6.0}, Case{{"--gain", "-12.5"}, -12.5},
                        Case{{"--gain", "6", "--attenuation", "-30"}, -24.0}}) {
    std::vector<std::string> args{"--no-deconvolve"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    Measure("gained.wav", args);
    const TSound gained = ReadWithSndfile(Folder / "gained.wav");
    EXPECT_NEAR(20 * std::log10(Peak(gained.Samples) / Peak(plain.Samples)), c.Decibels, 1e-4);
    const std::size_t frames = Common(gained, plain);
    for (std::size_t i = 0; i < frames; ++i)
      ASSERT_NEAR(gained.Samples[i], plain.Samples[i] * Factor(c.Decibels), 1e-6)
          << c.Decibels << " dB, sample " << i;
  }
}

// The take's gain and attenuation are part of its record: the comment in
// the file's INFO chunk (read by libsndfile), the JSON (read strictly by
// Python) and a setup line, shown only when either is set.
TEST_F(CliDeviceLevels, TheRecordSaysTheGainAndTheAttenuation) {
  struct Case {
    std::vector<std::string> Args;
    const char *Gain, *Attenuation;
    bool Line;
  };
  for (const Case& c :
       {Case{{"--attenuation", "-20", "--gain", "6"}, "6", "-20", true},
        Case{{"--gain", "-12.5"}, "-12.5", "0", true},
        Case{{"--attenuation", "-0.5"}, "0", "-0.5", true}, Case{{}, "0", "0", false}}) {
    const std::string what = testing::PrintToString(c.Args);
    std::vector<std::string> args{"measure", "--sim-room",    "room.wav", "--size",
                                  "16384",   "--noise-floor", "0",        "--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("ir.wav");
    std::filesystem::remove(Folder / "ir.wav");
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << what << run.Err;

    SF_INFO info{};
    SNDFILE* file = sf_open((Folder / "ir.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << what;
    const char* comment = sf_get_string(file, SF_STR_COMMENT);
    const std::string text = comment ? comment : "";
    sf_close(file);
    EXPECT_THAT(text, HasSubstr(std::string("; Input gain: ") + c.Gain + " dB; ")) << what;
    EXPECT_THAT(text, HasSubstr(std::string("; Output attenuation: ") + c.Attenuation + " dB; "))
        << what;

    const std::filesystem::path json = Folder / "record.json";
    std::ofstream(json) << run.Out;
    const std::optional<std::string> read = RunPythonScript(std::string(kStrictJsonPython) + R"(
o = strict_load(sys.argv[1])
print("%g %g" % (o["input_gain_db"], o["output_attenuation_db"]))
)",
                                                            {json.string()});
    ASSERT_TRUE(read) << what << run.Out;
    EXPECT_EQ(*read, std::string(c.Gain) + " " + c.Attenuation + "\n") << what;

    const std::string line = std::string("Levels: input gain ") + c.Gain +
                             " dB, output attenuation " + c.Attenuation + " dB\n";
    if (c.Line)
      EXPECT_THAT(run.Err, HasSubstr(line)) << what;
    else
      EXPECT_THAT(run.Err, ::testing::Not(HasSubstr("Levels: "))) << what;
  }
}

// The device dialog's ranges: -40 ... 40 dB of gain, -96 ... 0 dB of
// attenuation; outside them, or not a number, a usage error before anything
// plays. Their ends are taken.
TEST(CliDeviceLevelOptions, OutsideTheDialogsRangesAreRefused) {
  TScratchFolder folder;
  struct TCase {
    const char* Option;
    const char* Value;
    const char* Range;
  };
  for (const TCase& c :
       {TCase{"--gain", "40.5", "-40 to 40"}, TCase{"--gain", "-41", "-40 to 40"},
        TCase{"--gain", "nan", "-40 to 40"}, TCase{"--attenuation", "0.5", "-96 to 0"},
        TCase{"--attenuation", "-96.5", "-96 to 0"}}) {
    const TCliRun run =
        RunCli({"measure", "--noise-floor", "0", "--size", "4096", c.Option, c.Value, "x.wav"},
               folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << c.Option << " " << c.Value << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Option)) << c.Value;
    EXPECT_THAT(run.Err, HasSubstr(std::string("is not a number from ") + c.Range)) << c.Value;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav")) << c.Option << " " << c.Value;
  }
  const TCliRun ends = RunCli({"measure", "--quiet", "--noise-floor", "0", "--size", "4096",
                               "--gain", "40", "--attenuation", "-96", "x.wav"},
                              folder.Path());
  EXPECT_EQ(ends.ExitCode, 0) << ends.Err;
}
