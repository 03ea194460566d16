// What a measurement leaves when it is killed at any moment, or races
// other measurements for one name: never a result and harmonic files of
// different takes accepted as one set, never an empty result file, and no
// part file once a later save has run. The oracle for a set is the bytes
// of the take stamps the files carry ("ITID" in their INFO chunks), read
// without the program's reader.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CliTestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
const std::vector<std::string> kMeasure{"measure",         "--quiet", "--noise-floor", "0",
                                        "--size",          "16384",   "--harmonics",   "4",
                                        "--sim-nonlinear", "0.2,0.1", "../r/out.wav"};

// The text after "ITID" up to its terminating zero, or empty.
std::string Stamp(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t at = bytes.find("ITID");
  if (at == std::string::npos || at + 8 > bytes.size()) return {};
  return std::string(bytes.c_str() + at + 8);
}

// The names in Folder, hidden ones included.
std::set<std::string> Names(const fs::path& Folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
    names.insert(entry.path().filename().string());
  return names;
}

// No file that looks like a result (not hidden) is empty.
void ExpectNoEmptyResult(const fs::path& Folder, const std::string& What) {
  for (const std::string& name : Names(Folder))
    if (name.front() != '.') {
      EXPECT_GT(fs::file_size(Folder / name), 0u) << What << ": " << name;
    }
}

// "distortion" on the set either refuses it as mixed or takes one whose
// files all carry the result's stamp. True when it refused.
bool CheckSet(const fs::path& Run, const fs::path& Sets, const std::string& What) {
  const TCliRun distortion = RunCli({"distortion", "../r/out.wav"}, Run);
  if (distortion.ExitCode != 0) {
    EXPECT_EQ(distortion.ExitCode, 1) << What << ": " << distortion.Err;
    EXPECT_THAT(distortion.Err, HasSubstr("are not of one measurement")) << What;
    return true;
  }
  const std::string stamp = Stamp(Sets / "out.wav");
  EXPECT_FALSE(stamp.empty()) << What;
  for (int k = 2; k <= 4 && fs::exists(Sets / ("out-h" + std::to_string(k) + ".wav")); ++k)
    EXPECT_EQ(Stamp(Sets / ("out-h" + std::to_string(k) + ".wav")), stamp) << What << ": H" << k;
  return false;
}

struct TFolders {
  TScratchFolder Root;
  fs::path Sets = Root / "r";
  TFolders() { fs::create_directory(Sets); }
  fs::path Run(int I) const {
    fs::path run = Root / ("run" + std::to_string(I));
    fs::create_directories(run);
    return run;
  }
};
} // namespace

// Killed at random moments over a whole run, saving included (a bounded
// loop): a set mixed by a kill is refused, never analysed; the next whole
// save leaves nothing else in the folder.
TEST(CliKilledSaves, AMixedSetIsNeverAccepted) {
  TFolders folders;
  const fs::path run = folders.Run(0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunCli(kMeasure, run).ExitCode, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(26);
  std::uniform_int_distribution<long> moment(0, whole.count() * 3 / 2);
  int refused = 0;
  constexpr int kKills = 40;
  for (int i = 0; i < kKills; ++i) {
    {
      TCliProcess killed(kMeasure, run);
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      killed.Signal(SIGKILL);
      killed.Wait(std::chrono::seconds(10));
    }
    const std::string what = "kill " + std::to_string(i);
    ExpectNoEmptyResult(folders.Sets, what);
    refused += CheckSet(run, folders.Sets, what);
  }
  std::printf("%d of %d kills left a set that was refused\n", refused, kKills);
  ASSERT_EQ(RunCli(kMeasure, run).ExitCode, 0);
  EXPECT_EQ(Names(folders.Sets),
            (std::set<std::string>{"out.wav", "out-h2.wav", "out-h3.wav", "out-h4.wav"}));
  EXPECT_FALSE(CheckSet(run, folders.Sets, "after a whole save"));
}

// Eight measurements saving into one name at once, in rounds: one whole
// set is left each time, of one take.
TEST(CliKilledSaves, ParallelRunsIntoOneNameLeaveOneSet) {
  TFolders folders;
  constexpr int kRuns = 8;
  for (int round = 0; round < 6; ++round) {
    std::vector<TCliRun> runs(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i)
      threads.emplace_back(
          [&, i] { runs[static_cast<std::size_t>(i)] = RunCli(kMeasure, folders.Run(i)); });
    for (std::thread& thread : threads)
      thread.join();
    for (const TCliRun& run : runs)
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string what = "round " + std::to_string(round);
    EXPECT_EQ(Names(folders.Sets),
              (std::set<std::string>{"out.wav", "out-h2.wav", "out-h3.wav", "out-h4.wav"}))
        << what;
    EXPECT_FALSE(CheckSet(folders.Run(0), folders.Sets, what)) << what;
  }
}

// A measurement ended by a signal while it records: SIGINT, SIGTERM, SIGHUP
// and SIGPIPE stop it cleanly (exit 1, nothing saved, nothing left);
// SIGKILL cannot be handled, and leaves only its hidden claim, which the
// next measurement takes over: the first free number stays the first.
TEST(CliKilledSaves, SignalsLeaveNoEmptyResult) {
  TFolders folders;
  const std::vector<std::string> measure{
      "measure", "--noise-floor", "0", "--sim-realtime", "--max-length", "5", "../r/ir?.wav"};
  int i = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
    const std::string what = strsignal(signal);
    // A folder each: a run's stderr is read from the file it is written to.
    TCliProcess measurement(measure, folders.Run(++i));
    ASSERT_TRUE(measurement.WaitForErr("Repetition", std::chrono::seconds(10))) << what;
    measurement.Signal(signal);
    const int code = measurement.Wait(std::chrono::seconds(10));
    EXPECT_EQ(code, signal == SIGKILL ? 128 + SIGKILL : 1) << what << ": " << measurement.Err();
    const std::set<std::string> left = Names(folders.Sets);
    EXPECT_EQ(left,
              signal == SIGKILL ? std::set<std::string>{".ir1.wav.claim"} : std::set<std::string>{})
        << what;
  }
  const TCliRun next =
      RunCli({"measure", "--quiet", "--noise-floor", "0", "../r/ir?.wav"}, folders.Run(0));
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(next.Out, "../r/ir1.wav\n");
  EXPECT_EQ(Names(folders.Sets), std::set<std::string>{"ir1.wav"});
}
