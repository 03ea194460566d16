// Saving whole or not at all, in process: what stays under the target's
// name and in its folder after a save that fails at each step, and what a
// successful one leaves.
#include "audiofile/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/WaveFile.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
const std::string kOld = "the earlier file";

std::string ReadText(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& Folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
    names.insert(entry.path().filename().string());
  return names;
}

void PrepareMono16(TWaveFile& Wave, TFrame Frames) {
  Wave.SetChannels(1);
  Wave.SetSampleRate(8000);
  Wave.SetBitsPerSample(16);
  Wave.SetEncoding(TSampleEncoding::seLinear);
  Wave.SetSampleFrames(Frames);
}
} // namespace

// A failure anywhere before the rename leaves the earlier file as it was
// and the folder as it was, with the target's name in the message.
TEST(AtomicFile, FailedSaveLeavesTheEarlierFileAndNoTemporary) {
  struct Case {
    const char* What;
    std::function<void(TAudioFile&)> Write;
    const char* Message;
  };
  const Case cases[] = {
      {"the writer throws",
       [](TAudioFile&) { throw EAudioFileError(TAudioFileErrorCode::afWriteFailed, "Disk full."); },
       "Disk full."},
      {"a wrong-format write",
       [](TAudioFile& Open) {
         Open.Close();
         Open.WriteSamples(nullptr, 1);
       },
       "not open for writing"},
  };
  for (const Case& c : cases) {
    TScratchDir dir;
    const std::string target = dir.Path("ir.wav");
    { std::ofstream(target) << kOld; }
    const std::set<std::string> before = Names(fs::path(target).parent_path());
    TWaveFile wave;
    PrepareMono16(wave, 4);
    try {
      SaveAudioFileAtomically(wave, target, c.Write);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const std::exception& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Message)) << c.What;
      EXPECT_THAT(error.what(), HasSubstr("an earlier file of that name is kept")) << c.What;
    }
    EXPECT_EQ(ReadText(target), kOld) << c.What;
    EXPECT_EQ(Names(fs::path(target).parent_path()), before) << c.What;
    EXPECT_EQ(wave.FileName(), target) << c.What;
  }
}

// A failed save of a new name says nothing was saved, and claims no earlier file.
TEST(AtomicFile, FailedSaveOfANewNameClaimsNoEarlierFile) {
  TScratchDir dir;
  const std::string target = dir.Path("new.wav");
  TWaveFile wave;
  PrepareMono16(wave, 4);
  try {
    SaveAudioFileAtomically(wave, target, [](TAudioFile&) {
      throw EAudioFileError(TAudioFileErrorCode::afWriteFailed, "Disk full.");
    });
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "Disk full. The file was not saved.");
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Names(fs::path(target).parent_path()), std::set<std::string>{});
}

// A save replaces the target whole; a replaced file keeps its permissions;
// through a symbolic link the file it points to is replaced, the link stays.
TEST(AtomicFile, SaveReplacesWholeKeepingModeAndLinks) {
  TScratchDir dir;
  const std::string real = dir.Path("real.wav"), link = dir.Path("link.wav");
  { std::ofstream(real) << kOld; }
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  const float samples[4] = {0.5f, -0.5f, 0.25f, 0.0f};
  TWaveFile wave;
  PrepareMono16(wave, 4);
  SaveAudioFileAtomically(wave, link, [&](TAudioFile& Open) { Open.WriteSamples(samples, 4); });
  EXPECT_TRUE(fs::is_symlink(link));
  const TSndfileImage saved = ReadWithSndfile(real);
  EXPECT_EQ(saved.Frames, 4);
  EXPECT_EQ(saved.Ints[0] >> 16, 16384); // 0.5 * 32767 rounds to the even 16384
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(fs::path(real).parent_path()), (std::set<std::string>{"link.wav", "real.wav"}));
}

// What is not a regular file is never replaced nor written into.
TEST(AtomicFile, TargetThatIsNoRegularFileIsRefused) {
  TScratchDir dir;
  fs::create_directory(dir.Path("folder.wav"));
  ASSERT_EQ(mkfifo(dir.Path("fifo.wav").c_str(), 0644), 0);
  for (const char* name : {"folder.wav", "fifo.wav"}) {
    TWaveFile wave;
    PrepareMono16(wave, 1);
    EXPECT_THAT(ErrorOf([&] { SaveAudioFileAtomically(wave, dir.Path(name), [](TAudioFile&) {}); }),
                HasSubstr("it is not a regular file"))
        << name;
  }
  EXPECT_TRUE(fs::is_directory(dir.Path("folder.wav")));
  EXPECT_TRUE(fs::is_empty(dir.Path("folder.wav")));
  EXPECT_TRUE(fs::is_fifo(dir.Path("fifo.wav")));
  EXPECT_EQ(Names(dir.Path("")), (std::set<std::string>{"fifo.wav", "folder.wav"}));
}
