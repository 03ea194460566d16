// Locks on names and the leftovers of killed saves, with real processes:
// a child that holds a lock or writes a part file and is then killed
// outright (SIGKILL, which no program can intercept) stands for a
// measurement killed mid-save.
#include "audiofile/NameLock.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/StalePartFiles.h"

namespace fs = std::filesystem;

namespace {
// Runs Action in a child that then kills itself with SIGKILL; waits for it.
// Returns the child's pid, gone by then.
pid_t InKilledChild(const std::function<void()>& Action) {
  const pid_t child = ::fork();
  if (child == 0) {
    Action();
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return child;
}

std::set<std::string> Names(const std::string& Folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
    names.insert(entry.path().filename().string());
  return names;
}
} // namespace

TEST(NameLock, HeldUntilReleasedOrItsProgramEnds) {
  TScratchDir dir;
  const std::string file = LockFileName(dir.Path("ir1.wav"), "claim");
  EXPECT_EQ(fs::path(file).filename(), ".ir1.wav.claim");
  EXPECT_FALSE(TNameLock::Held(file));
  {
    std::optional<TNameLock> first = TNameLock::Try(file);
    ASSERT_TRUE(first);
    EXPECT_TRUE(TNameLock::Held(file));
    // A second holder (another open file, as another program has) waits.
    EXPECT_FALSE(TNameLock::Try(file));
  }
  // Let go: the file goes, the name is free.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(TNameLock::Held(file));

  // A killed holder leaves the file, but not the lock.
  InKilledChild([&] {
    static std::optional<TNameLock> kept;
    kept = TNameLock::Try(file);
  });
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(TNameLock::Held(file));
  EXPECT_TRUE(TNameLock::Try(file));
  EXPECT_FALSE(fs::exists(file));
}

TEST(NameLock, RefusalSaysWhy) {
  TScratchDir dir;
  const struct {
    std::string File;
    const char* Why;
  } cases[] = {
      {dir.Path("missing/.ir.wav.lock"), "does not exist"},
      {dir.Path("." + std::string(300, 'n') + ".lock"), "the name is too long"},
  };
  for (const auto& c : cases) {
    try {
      (void)TNameLock::Wait(c.File);
      ADD_FAILURE() << c.Why << ": no error";
    } catch (const std::system_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.Why), std::string::npos) << error.what();
    }
  }
}

TEST(StalePartFiles, OwnerOnlyOfTheSavesPattern) {
  const struct {
    const char* Name;
    pid_t Owner; // 0: not a part file of a save
  } cases[] = {
      {".ir1.wav.1234-0.part", 1234},
      {".a.b.wav.77-12.part", 77},
      {".ir1.wav.1234-.part", 0},
      {".ir1.wav.-3.part", 0},
      {"ir1.wav.1234-0.part", 0}, // not hidden
      {".ir1.wav.12a4-0.part", 0},
      {".ir1.wav.1234-0.partial", 0},
      {".1234-0.part", 0},
      {".x.0-0.part", 0},
      {".x.99999999999-0.part", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PartFileOwner(c.Name).value_or(0), c.Owner) << c.Name;
}

// Only the part files of processes that are gone are removed.
TEST(StalePartFiles, RemovesThoseOfProgramsGone) {
  TScratchDir dir;
  const pid_t gone = InKilledChild([] {});
  const std::string folder = fs::path(dir.Path("x")).parent_path().string();
  const std::string stale = ".ir1.wav." + std::to_string(gone) + "-0.part";
  const std::string living = ".ir2.wav." + std::to_string(::getppid()) + "-3.part";
  const std::string own = ".ir3.wav." + std::to_string(::getpid()) + "-1.part";
  for (const std::string& name : {stale, living, own, std::string("ir1.wav"),
                                  std::string(".notes.") + std::to_string(gone) + ".part"})
    std::ofstream(dir.Path(name)) << "samples";
  fs::create_directory(dir.Path(".dir.wav." + std::to_string(gone) + "-0.part"));
  RemoveStalePartFiles(folder);
  EXPECT_EQ(Names(folder), (std::set<std::string>{living, own, "ir1.wav",
                                                  ".notes." + std::to_string(gone) + ".part",
                                                  ".dir.wav." + std::to_string(gone) + "-0.part"}));
}
