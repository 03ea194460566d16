// Claiming the number behind "?": each claim takes a name no file has and
// no other claim holds; the claim goes when nothing replaced it.
#include "measurement/ResultFileName.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
struct TFolder {
  fs::path Path =
      fs::temp_directory_path() / ("zezavo-claim-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TFolder() { fs::create_directories(Path); }
  ~TFolder() { fs::remove_all(Path); }
};
} // namespace

TEST(ResultNameReservation, ClaimsTakeDistinctFreeNumbers) {
  TFolder folder;
  std::ofstream(folder.Path / "ir1.wav") << "taken";
  std::ofstream(folder.Path / "ir3.wav") << "taken";
  const std::string text = (folder.Path / "ir?.wav").string();
  std::vector<std::unique_ptr<TResultNameReservation>> claims;
  for (int i = 0; i < 3; ++i)
    claims.push_back(std::make_unique<TResultNameReservation>(text));
  // 1 and 3 exist; each claim holds its name while the next is made.
  EXPECT_EQ(claims[0]->FileName(), (folder.Path / "ir2.wav").string());
  EXPECT_EQ(claims[1]->FileName(), (folder.Path / "ir4.wav").string());
  EXPECT_EQ(claims[2]->FileName(), (folder.Path / "ir5.wav").string());
  // Claimed by hidden files, never by files that look like results; the
  // window's count passes over claimed numbers too.
  for (const auto& claim : claims) {
    EXPECT_FALSE(fs::exists(claim->FileName()));
    EXPECT_TRUE(fs::exists(ResultClaimFileName(claim->FileName())));
  }
  EXPECT_EQ(ResolveResultFileName(text), (folder.Path / "ir6.wav").string());

  // A result saved as a new file under a claimed name stays; unused claims go.
  const std::string saved = claims[1]->FileName();
  std::ofstream(folder.Path / "new.wav") << "result";
  fs::rename(folder.Path / "new.wav", saved);
  claims.clear();
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_TRUE(fs::exists(folder.Path / "ir1.wav"));
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ir1.wav", "ir3.wav", "ir4.wav"}));
  EXPECT_EQ(ResolveResultFileName(text), (folder.Path / "ir2.wav").string());
}

TEST(ResultNameReservation, NameWithoutMarkIsUsedAsTypedAndNotClaimed) {
  TFolder folder;
  const std::string name = (folder.Path / "ir.wav").string();
  {
    const TResultNameReservation claim(name);
    EXPECT_EQ(claim.FileName(), name);
    EXPECT_FALSE(fs::exists(name));
  }
  std::ofstream(name) << "an earlier result";
  { const TResultNameReservation claim(name); }
  EXPECT_TRUE(fs::exists(name)); // never removed: this run did not create it
}

TEST(ResultNameReservation, UnwritableFolderSaysSo) {
  EXPECT_THROW(TResultNameReservation("/nonexistent-zezavo-folder/ir?.wav"), std::runtime_error);
}
