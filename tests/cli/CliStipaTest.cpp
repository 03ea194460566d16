// "measure --type stipa" on the simulated device: the STIPA signal played
// through a room and recorded, its STI read from the recording, against the
// indirect method ("sti") on the same room within 0.03 (the agreement
// IEC 60268-16 expects of the two), and through a unit room at least 0.99.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "analysis/DecaySignals.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;

// The STI a command printed: "... STI 0.512 (category G) ...".
double PrintedSti(const std::string& Text) {
  const std::size_t at = Text.find("STI ");
  return at == std::string::npos ? -1 : std::stod(Text.substr(at + 4));
}
} // namespace

TEST(CliStipa, AgreesWithTheIndirectMethod) {
  TScratchFolder folder;
  for (const double t : {0.5, 1.0}) {
    SCOPED_TRACE(t);
    std::vector<float> room = DecayingSignNoise(kRate, t, std::max(2.0, 1.3 * t), 0.01, 4);
    // At unit energy: the recording stays clear of full scale.
    double energy = 0;
    for (const float x : room)
      energy += static_cast<double>(x) * x;
    for (float& x : room)
      x = static_cast<float>(x / std::sqrt(energy));
    WriteWithSndfile(folder / "room.wav", room, kRate);
    const TCliRun direct = RunCli({"measure", "--quiet", "--type", "stipa", "--rate", "48000",
                                   "--sim-room", "room.wav", "--bits", "32", "direct.wav"},
                                  folder.Path());
    ASSERT_EQ(direct.ExitCode, 0) << direct.Err;
    EXPECT_THAT(direct.Out, HasSubstr("), STIPA, uncorrected for level"));
    EXPECT_THAT(direct.Err, ::testing::Not(HasSubstr("clipped")));
    const TCliRun indirect = RunCli({"sti", "room.wav"}, folder.Path());
    ASSERT_EQ(indirect.ExitCode, 0) << indirect.Err;
    EXPECT_NEAR(PrintedSti(direct.Out), PrintedSti(indirect.Out), 0.03);
  }
}

TEST(CliStipa, UnitRoomInTheRecord) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "unit.wav", {0.5f}, kRate);
  const TCliRun run =
      RunCli({"measure", "--quiet", "--type", "stipa", "--seconds", "15", "--rate", "48000",
              "--sim-room", "unit.wav", "--bits", "32", "--json", "unit-take.wav"},
             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::ofstream(folder / "out.json") << run.Out;
  std::string script = kStrictJsonPython;
  script += R"(
o = strict_load(sys.argv[1])
s = o['stipa']
print(o['result'], o['excitation']['type'], o['excitation']['samples'], s['sti'] >= 0.99,
      s['category'], len(s['m']), [len(p) for p in s['m']] == [2] * 7, s['level_corrections'])
)";
  const std::optional<std::string> out = RunPythonScript(script, {(folder / "out.json").string()});
  ASSERT_TRUE(out) << "python3 is needed: scripts/install-deps installs it";
  EXPECT_EQ(*out, "averaged_recording STIPA 720000 True A+ 7 True False\n");
}

// A calibrated take is corrected for its own received band levels: through
// a unit room its STI is the indirect method's for a unit impulse at those
// speech levels (masking and reception threshold alike), lower than 1 where
// the levels are loud enough to mask.
TEST(CliStipa, CalibratedTakeIsCorrectedForItsReceivedLevels) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "unit.wav", {0.5f}, kRate);
  std::vector<float> impulse(2 * kRate, 0.0f);
  impulse[0] = 1.0f;
  WriteWithSndfile(folder / "impulse.wav", impulse, kRate);
  for (const char* fullScale : {"100", "135"}) {
    SCOPED_TRACE(fullScale);
    const TCliRun run = RunCli({"measure", "--quiet", "--type", "stipa", "--seconds", "15",
                                "--rate", "48000", "--sim-room", "unit.wav", "--bits", "32",
                                "--input-full-scale", fullScale, "--json", "take.wav"},
                               folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::ofstream(folder / "take.json") << run.Out;
    std::string script = kStrictJsonPython;
    script += R"(
s = strict_load(sys.argv[1])['stipa']
print(s['level_corrections'], len(s['band_levels_db']), s['sti'])
print(','.join('%.2f' % v for v in s['band_levels_db']))
)";
    const std::optional<std::string> out =
        RunPythonScript(script, {(folder / "take.json").string()});
    ASSERT_TRUE(out) << "python3 is needed: scripts/install-deps installs it";
    std::istringstream lines(*out);
    std::string corrected, bands, levels;
    double sti = 0;
    lines >> corrected >> bands >> sti >> levels;
    EXPECT_EQ(corrected, "True");
    EXPECT_EQ(bands, "7");
    const TCliRun indirect =
        RunCli({"sti", "impulse.wav", "--speech-levels", levels}, folder.Path());
    ASSERT_EQ(indirect.ExitCode, 0) << indirect.Err;
    // The table's two decimals, and STIPA's m through a unit room within 0.01 of 1.
    EXPECT_NEAR(sti, PrintedSti(indirect.Out), 0.015) << levels;
    if (std::string(fullScale) == "135") {
      EXPECT_LT(sti, 0.95) << levels;
    }
  }
}

TEST(CliStipa, OptionsThatDoNotFit) {
  TScratchFolder folder;
  struct TCase {
    std::vector<std::string> Args;
    const char* Err;
  };
  const TCase cases[] = {
      {{"measure", "--type", "stipa", "--size", "65536", "x.wav"},
       "give its length with --seconds"},
      {{"measure", "--type", "stipa", "--seconds", "30", "x.wav"}, "--seconds"},
      {{"measure", "--seconds", "18", "x.wav"}, "it goes with --type stipa"},
      {{"measure", "--type", "stipa", "--no-deconvolve", "x.wav"}, "never deconvolved"},
      {{"measure", "--type", "stipa", "--harmonics", "3", "x.wav"}, "--harmonics needs"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << ::testing::PrintToString(c.Args) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Err)) << ::testing::PrintToString(c.Args);
  }
}
