// The drop-files object on real folders: what it collects with each set of
// options, the filter, the walk into folders and the order of its events.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/DropFiles.h"

namespace {

namespace fs = std::filesystem;
using enum TQZDropFilesOption;

// root/{b.wav, a.wav, sub/{c.wav, deeper/d.wav}, z.txt}, made afresh.
class DropFolder : public testing::Test {
protected:
  DropFolder() {
    std::random_device seed;
    Root = fs::temp_directory_path() / ("zezavo-drop-" + std::to_string(seed()));
    fs::create_directories(Root / "sub" / "deeper");
    for (const char* name : {"b.wav", "a.wav", "sub/c.wav", "sub/deeper/d.wav", "z.txt"})
      std::ofstream(Root / name) << "x";
  }
  ~DropFolder() override { fs::remove_all(Root); }

  std::string Path(const std::string& Relative = "") const {
    return Relative.empty() ? Root.string() : (Root / Relative).string();
  }
  std::vector<TDroppedFile> Drop(TQZDropFilesOptions Options, std::vector<std::string> Paths) {
    Files.SetOptions(Options);
    Files.Drop(Paths, {3, 4});
    return Files.DroppedFiles();
  }
  TDroppedFile Folder(const std::string& Relative = "") const { return {Path(Relative), true}; }
  TDroppedFile File(const std::string& Relative) const { return {Path(Relative), false}; }

  fs::path Root;
  int Control = 0; // stands for the chart, the sender of the notifications
  TQZDropFilesHelper Files{&Control};
};

TEST_F(DropFolder, StartsWithFoldersAndFilesIncluded) {
  EXPECT_EQ(Files.Options(), (TQZDropFilesOptions{dfoIncludeFolders, dfoIncludeFiles}));
  EXPECT_FALSE(Files.ForegroundOnDrop());
}

TEST_F(DropFolder, RecursionListsTheFolderFirstThenItsEntriesDepthFirst) {
  const auto files =
      Drop({dfoIncludeFolders, dfoIncludeFiles, dfoRecurseFolders}, {Path(), Path("a.wav")});
  EXPECT_EQ(files,
            (std::vector<TDroppedFile>{Folder(), File("a.wav"), File("b.wav"), Folder("sub"),
                                       File("sub/c.wav"), Folder("sub/deeper"),
                                       File("sub/deeper/d.wav"), File("z.txt"), File("a.wav")}));
}

struct TOptionsCase {
  const char* Name;
  TQZDropFilesOptions Options;
  std::vector<std::pair<std::string, bool>> Expected; // relative path, folder
};
void PrintTo(const TOptionsCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class DropOptions : public DropFolder, public testing::WithParamInterface<TOptionsCase> {};

TEST_P(DropOptions, DecideWhatIsOfferedAndKept) {
  const TOptionsCase& c = GetParam();
  std::vector<TDroppedFile> expected;
  for (const auto& [relative, folder] : c.Expected)
    expected.push_back({Path(relative), folder});
  EXPECT_EQ(Drop(c.Options, {Path("sub"), Path("z.txt")}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropOptions,
    testing::Values(
        TOptionsCase{
            "Default", {dfoIncludeFolders, dfoIncludeFiles}, {{"sub", true}, {"z.txt", false}}},
        TOptionsCase{"FilesOnly", {dfoIncludeFiles}, {{"z.txt", false}}},
        TOptionsCase{"FoldersOnly", {dfoIncludeFolders}, {{"sub", true}}},
        TOptionsCase{"FilesOfTheWalk",
                     {dfoIncludeFiles, dfoRecurseFolders},
                     {{"sub/c.wav", false}, {"sub/deeper/d.wav", false}, {"z.txt", false}}},
        TOptionsCase{"FoldersOfTheWalk",
                     {dfoIncludeFolders, dfoRecurseFolders},
                     {{"sub", true}, {"sub/deeper", true}}},
        TOptionsCase{"Nothing", {}, {}}),
    [](const testing::TestParamInfo<TOptionsCase>& Info) { return Info.param.Name; });

TEST_F(DropFolder, TheFilterSeesEveryOfferedPathAndDecides) {
  std::vector<std::string> offered;
  Files.OnFileFilter = [&](TQZDropFilesHelper& Sender, const std::string& Name, bool IsFolder,
                           bool& Accept) {
    EXPECT_EQ(&Sender, &Files);
    EXPECT_TRUE(Accept);
    EXPECT_EQ(IsFolder, fs::is_directory(Name));
    offered.push_back(Name);
    Accept = Name.ends_with(".wav");
  };
  const auto files = Drop({dfoIncludeFolders, dfoIncludeFiles, dfoRecurseFolders}, {Path("sub")});
  EXPECT_EQ(offered, (std::vector<std::string>{Path("sub"), Path("sub/c.wav"), Path("sub/deeper"),
                                               Path("sub/deeper/d.wav")}));
  EXPECT_EQ(files, (std::vector<TDroppedFile>{File("sub/c.wav"), File("sub/deeper/d.wav")}));
}

TEST_F(DropFolder, EventsComeInTheirOrderWithTheCollectedFiles) {
  std::vector<std::string> log;
  Files.OnBeforeDrop = [&](const void* Sender) {
    log.push_back(Sender == &Control ? "before" : "?");
    // The previous drop's list is still there until collecting starts.
    log.push_back("had " + std::to_string(Files.DroppedFiles().size()));
  };
  Files.OnFileFilter = [&](TQZDropFilesHelper&, const std::string& Name, bool, bool&) {
    log.push_back("filter " + fs::path(Name).filename().string());
  };
  Files.AfterCollect = [&] {
    log.push_back("collected " + std::to_string(Files.DroppedFiles().size()) + " at " +
                  std::to_string(Files.DropPoint().X) + "," + std::to_string(Files.DropPoint().Y));
  };
  Files.BringToForeground = [&] { log.push_back("foreground"); };
  Files.OnDropFiles = [&](const void* Sender) {
    log.push_back(Sender == &Control ? "dropped" : "?");
  };
  Files.Drop({Path("a.wav"), Path("b.wav")}, {10, 20});
  Files.SetForegroundOnDrop(true);
  Files.Drop({Path("z.txt")}, {30, 40});
  EXPECT_EQ(log, (std::vector<std::string>{"before", "had 0", "filter a.wav", "filter b.wav",
                                           "collected 2 at 10,20", "dropped", "before", "had 2",
                                           "filter z.txt", "collected 1 at 30,40", "foreground",
                                           "dropped"}));
  EXPECT_EQ(Files.DroppedFiles(), (std::vector<TDroppedFile>{File("z.txt")}));
}

TEST_F(DropFolder, AFolderWithATrailingSlashGetsNoSecondOne) {
  const auto files = Drop({dfoIncludeFiles, dfoRecurseFolders}, {Path("sub/deeper") + "/"});
  EXPECT_EQ(files, (std::vector<TDroppedFile>{File("sub/deeper/d.wav")}));
}

TEST_F(DropFolder, LinksBelowTheDroppedFoldersAreOfferedButNotWalked) {
  // A link back to the root would otherwise walk in circles.
  fs::create_directory_symlink(Root, Root / "sub" / "loop");
  const auto files = Drop({dfoIncludeFolders, dfoRecurseFolders}, {Path("sub")});
  EXPECT_EQ(files,
            (std::vector<TDroppedFile>{Folder("sub"), Folder("sub/deeper"), Folder("sub/loop")}));
  // A dropped link to a folder is walked, the user chose it; the same link
  // met inside it again is not.
  const auto linked = Drop({dfoIncludeFiles, dfoRecurseFolders}, {Path("sub/loop")});
  EXPECT_EQ(linked, (std::vector<TDroppedFile>{
                        File("sub/loop/a.wav"), File("sub/loop/b.wav"), File("sub/loop/sub/c.wav"),
                        File("sub/loop/sub/deeper/d.wav"), File("sub/loop/z.txt")}));
}

TEST_F(DropFolder, APathThatIsNoFolderIsOfferedAsAFile) {
  const auto files = Drop({dfoIncludeFiles, dfoRecurseFolders}, {Path("missing.wav")});
  EXPECT_EQ(files, (std::vector<TDroppedFile>{File("missing.wav")}));
}

TEST_F(DropFolder, AFailingFilterStopsTheDropBeforeItsLastEvents) {
  bool collected = false, dropped = false;
  Files.AfterCollect = [&] { collected = true; };
  Files.OnDropFiles = [&](const void*) { dropped = true; };
  Files.OnFileFilter = [](TQZDropFilesHelper&, const std::string&, bool, bool&) {
    throw std::runtime_error("filter failed");
  };
  EXPECT_THROW(Files.Drop({Path("a.wav")}, {1, 1}), std::runtime_error);
  EXPECT_FALSE(collected);
  EXPECT_FALSE(dropped);
}

} // namespace
