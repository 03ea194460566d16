// What a measurement reads and where it saves is settled before anything
// plays: a gear or excitation file at another rate than the device, a
// folder that cannot be written or a name too long are refused with their
// true reason, and the gear read then is the one divided out, whatever
// becomes of its file during the take.
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CliTestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
float Peak(const TSound& Sound) {
  float peak = 0.0f;
  for (float v : Sound.Samples)
    peak = std::max(peak, std::fabs(v));
  return peak;
}
} // namespace

TEST(CliBeforeTheTake, RefusalsComeBeforeAnythingPlays) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "gear96k.wav", {1.0f}, 96000);
  WriteWithSndfile(folder / "sweep96k.wav", std::vector<float>(4096, 0.25f), 96000);
  fs::create_directory(folder / "locked");
  const bool root = geteuid() == 0;
  if (!root) fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string longName(300, 'n'), nearlyLong(245, 'n');
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
    std::string Result; // must not exist afterwards
  };
  std::vector<TCase> cases{
      {{"--gear", "gear96k.wav", "ir.wav"},
       "The gear file \"gear96k.wav\" runs at 96000 Hz, the device at 44100 Hz",
       "ir.wav"},
      {{"--excitation", "sweep96k.wav", "ir.wav"},
       "The excitation file \"sweep96k.wav\" runs at 96000 Hz, the device at 44100 Hz",
       "ir.wav"},
      {{longName + ".wav"}, "the name is too long for the file system", longName + ".wav"},
      {{longName + "?.wav"}, "the name is too long for the file system", longName + "1.wav"},
      // Short enough for the file system, too long with the hidden name a
      // save writes first.
      {{nearlyLong + ".wav"}, "the name is too long for the file system", nearlyLong + ".wav"},
      {{"--harmonics", "4", nearlyLong.substr(0, 237) + ".wav"},
       "the name is too long",
       nearlyLong.substr(0, 237) + ".wav"},
  };
  // As root the folder's permission bits do not stop a write.
  if (!root) {
    cases.push_back(
        {{"locked/ir.wav"}, "you may not create files in the folder \"locked\"", "locked/ir.wav"});
    cases.push_back({{"locked/ir?.wav"},
                     "you may not create files in the folder \"locked\"",
                     "locked/ir1.wav"});
  }
  for (const TCase& c : cases) {
    std::vector<std::string> args{"measure", "--noise-floor", "0"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const std::string what = ::testing::PrintToString(c.Args).substr(0, 80);
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << what << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says)) << what;
    EXPECT_THAT(run.Err, Not(HasSubstr("Repetition"))) << what;
    EXPECT_THAT(run.Err, Not(HasSubstr("folder you can write to"))) << what;
    std::error_code error; // a name too long cannot exist
    EXPECT_FALSE(fs::exists(folder / c.Result, error)) << what;
  }
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

// The gear (an impulse of 0.5: the response doubles) removed while the take
// runs is divided out all the same, and named in the record.
TEST(CliBeforeTheTake, GearRemovedDuringTheTakeIsDividedOut) {
  TScratchFolder folder;
  fs::create_directory(folder / "run");
  WriteWithSndfile(folder / "gear.wav", {0.5f}, 44100);
  const std::vector<std::string> measure{"measure",     "--noise-floor", "0",     "--no-normalize",
                                         "--sim-noise", "-200",          "--json"};
  std::vector<std::string> plain = measure, withGear = measure;
  plain.push_back("../plain.wav");
  withGear.insert(withGear.end(), {"--sim-realtime", "--gear", "../gear.wav", "../gear-ir.wav"});
  ASSERT_EQ(RunCli(plain, folder / "run").ExitCode, 0);
  TCliProcess take(withGear, folder / "run");
  ASSERT_TRUE(take.WaitForErr("Repetition", std::chrono::seconds(10))) << take.Err();
  fs::remove(folder / "gear.wav");
  ASSERT_EQ(take.Wait(std::chrono::seconds(60)), 0) << take.Err();
  EXPECT_THAT(take.Out(), HasSubstr("\"gear\": \"../gear.wav\""));
  const float plainPeak = Peak(ReadWithSndfile(folder / "plain.wav"));
  ASSERT_GT(plainPeak, 0.0f);
  EXPECT_NEAR(Peak(ReadWithSndfile(folder / "gear-ir.wav")) / plainPeak, 2.0f, 2e-3f);
}
