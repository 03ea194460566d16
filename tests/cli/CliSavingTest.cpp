// Saving without losing anything: a result or a converted file appears
// whole or not at all, the earlier file of the name survives a failed save,
// nothing this run did not create is removed, parallel runs into "ir?.wav"
// each keep their own result, and a result that cannot reach stdout is a
// failure.
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
const std::string kOld = "the earlier file, which must survive";

void WriteText(const fs::path& File, const std::string& Text) {
  std::ofstream(File, std::ios::binary) << Text;
}

std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in Folder but the test runner's own capture files.
std::set<std::string> Names(const fs::path& Folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().rfind(".cli-", 0) != 0)
      names.insert(entry.path().filename().string());
  return names;
}
} // namespace

// A disk that fills up during the save (a 64 KiB limit on any file the
// program writes, while the result needs about 180 KiB): the command fails,
// the earlier file is untouched and no temporary file is left.
TEST(CliSaving, FullDiskKeepsTheEarlierFile) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "long.wav", std::vector<float>(100000, 0.25f), 44100);
  struct Case {
    std::vector<std::string> Args;
    std::string Target;
  };
  const Case cases[] = {
      {{"measure", "--quiet", "--noise-floor=0", "ir.wav"}, "ir.wav"},
      {{"convert", "long.wav", "copy.wav"}, "copy.wav"},
  };
  for (const Case& c : cases) {
    WriteText(folder / c.Target, kOld);
    const std::set<std::string> before = Names(folder.Path());
    const TCliRun run = RunCliWith({.FileSize = 64 * 1024}, c.Args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, 1) << what << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("\"" + c.Target + "\": File too large")) << what;
    EXPECT_THAT(run.Err, HasSubstr("an earlier file of that name is kept")) << what;
    EXPECT_EQ(ReadText(folder / c.Target), kOld) << what;
    EXPECT_EQ(Names(folder.Path()), before) << what; // no temporary file stays
    EXPECT_EQ(run.Out, "") << what;

    // Without the limit the same command replaces the file with a whole one.
    const TCliRun unlimited = RunCli(c.Args, folder.Path());
    EXPECT_EQ(unlimited.ExitCode, 0) << what << "\n" << unlimited.Err;
    EXPECT_GT(ReadWithSndfile(folder / c.Target).Frames(), 0u) << what;
    EXPECT_EQ(Names(folder.Path()), before) << what;
  }
}

// convert never removes what it did not create: a read-only file it cannot
// replace in a folder it cannot write, a folder of the output's name.
TEST(CliSaving, ConvertLeavesWhatItCouldNotReplace) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "in.wav", std::vector<float>(1000, 0.25f), 44100);
  fs::create_directory(folder / "locked");
  WriteText(folder / "locked" / "keep.wav", kOld);
  fs::create_directory(folder / "empty.wav");
  // As root the permission bits do not stop a write; the folder's do not
  // either, so the read-only case is only tried as another user.
  const bool root = geteuid() == 0;
  if (!root) {
    fs::permissions(folder / "locked" / "keep.wav", fs::perms::owner_read);
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  struct Case {
    std::string Output;
    std::string Message;
  };
  std::vector<Case> cases{{"empty.wav", "\"empty.wav\": it is not a regular file"}};
  if (!root) cases.push_back({"locked/keep.wav", "Permission denied"});
  for (const Case& c : cases) {
    const TCliRun run = RunCli({"convert", "in.wav", c.Output}, folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << c.Output;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Output;
  }
  EXPECT_TRUE(fs::is_directory(folder / "empty.wav"));
  EXPECT_TRUE(fs::is_empty(folder / "empty.wav"));
  EXPECT_EQ(ReadText(folder / "locked" / "keep.wav"), kOld);
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

// Eight measurements into "ir?.wav" started together: each claims its own
// number, so eight distinct files come out, each a whole result.
TEST(CliSaving, ParallelRunsGetDistinctNumbers) {
  TScratchFolder folder;
  constexpr int kRuns = 8;
  // Each run works in a folder of its own (the runner's capture files live
  // there) and saves into the shared one.
  for (int i = 0; i < kRuns; ++i)
    fs::create_directory(folder / ("run" + std::to_string(i)));
  std::vector<TCliRun> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i)
    threads.emplace_back([&, i] {
      runs[static_cast<std::size_t>(i)] =
          RunCli({"measure", "--quiet", "--noise-floor=0", "--size", "8192", "../ir?.wav"},
                 folder / ("run" + std::to_string(i)));
    });
  for (std::thread& thread : threads)
    thread.join();
  std::set<std::string> printed, expected;
  for (const TCliRun& run : runs) {
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    printed.insert(run.Out);
  }
  for (int i = 1; i <= kRuns; ++i)
    expected.insert("ir" + std::to_string(i) + ".wav");
  std::set<std::string> names;
  for (const std::string& name : Names(folder.Path()))
    if (name.rfind("run", 0) != 0) names.insert(name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(printed.size(), static_cast<std::size_t>(kRuns));
  for (const std::string& name : expected) {
    EXPECT_EQ(printed.count("../" + name + "\n"), 1u) << name;
    EXPECT_GT(ReadWithSndfile(folder / name).Frames(), 8192u) << name;
  }
}

// The placeholder that claims a number goes again when nothing is saved.
TEST(CliSaving, FailedMeasurementLeavesNoClaimedName) {
  TScratchFolder folder;
  WriteText(folder / "ir1.wav", kOld);
  const TCliRun run =
      RunCli({"measure", "--noise-floor=0", "--sim-noise", "-200", "--input", "1", "ir?.wav"},
             folder.Path());
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("all zero"));
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"ir1.wav"});
  EXPECT_EQ(ReadText(folder / "ir1.wav"), kOld);
}

// A result that cannot be written to stdout fails the command.
TEST(CliSaving, StdoutThatCannotBeWrittenIsAFailure) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "in.wav", std::vector<float>(100, 0.25f), 44100);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "in.wav"},
        {"drivers"},
        {"measure", "--quiet", "--noise-floor=0", "--size", "4096", "ir.wav"}}) {
    const TCliRun run = RunCliWith({.StdoutFull = true}, args, folder.Path());
    const std::string what = ::testing::PrintToString(args);
    EXPECT_EQ(run.ExitCode, 1) << what;
    EXPECT_THAT(run.Err, HasSubstr("could not be written to standard output")) << what;
  }
}
