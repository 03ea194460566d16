// The one opener of sound files: the reader chosen by extension, else by
// content, refusals that say what the file holds, the reader's frame limit,
// and a file cut short handed to the caller rather than printed.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileOpener.h"
#include "audiofile/WaveFile.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(AudioFileOpener, ChoosesTheReaderByExtensionElseByContent) {
  TScratchDir dir;
  struct Case {
    const char* Fixture;
    const char* Name;
    const TAudioFileClass& Reader;
  };
  const Case cases[] = {
      {"8000-2-pcm16.wav", "x.wav", TWaveFile::ClassType()},
      {"8000-2-pcm16.wav", "X.WAV", TWaveFile::ClassType()},
      {"8000-2-pcm16.wav", "no-extension", TWaveFile::ClassType()},
      {"8000-2-pcm16.aif", "x.aif", TAIFFFile::ClassType()},
      {"8000-2-pcm16.aif", "imp.aiff", TAIFFFile::ClassType()},
      {"8000-2-pcm16.au", "x.au", TAUFile::ClassType()},
      {"8000-2-pcm16.au", "x.snd", TAUFile::ClassType()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::copy_file(DataPath(c.Fixture), dir.Path(c.Name));
    const TSndfileImage oracle = ReadWithSndfile(DataPath(c.Fixture));
    const std::unique_ptr<TAudioFile> file = OpenAudioFile(dir.Path(c.Name));
    EXPECT_EQ(&file->FileClass(), &c.Reader);
    EXPECT_EQ(file->SampleFrames(), oracle.Frames);
    EXPECT_EQ(file->Channels(), oracle.Channels);
    EXPECT_EQ(ReadAllSamples(*file).size(), oracle.Ints.size());
  }
}

TEST(AudioFileOpener, RefusalsSayWhatTheFileHolds) {
  TScratchDir dir;
  fs::copy_file(DataPath("8000-2-pcm16.wav"), dir.Path("wave.au"));
  WriteFileBytes(dir.Path("text.wav"), {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
  WriteFileBytes(dir.Path("text.xyz"), {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
  WriteFileBytes(dir.Path("flac.aiff"), {'f', 'L', 'a', 'C', 0, 0, 0, 34});
  fs::create_directory(dir.Path("folder.wav"));
  struct Case {
    const char* Name;
    std::string Says; // after the file's quoted path
  };
  const Case cases[] = {
      {"wave.au", "\" holds a WAV file, but its name says AU: rename it to end in .wav."},
      {"text.wav", "\" is no WAV file: it starts with \"not \" (RIFF Chunk not found). "
                   "Convert it with sox or ffmpeg first."},
      {"text.xyz", "\" is no WAV, AIFF or AU file (it starts with \"not \"): convert it "
                   "with sox or ffmpeg first."},
      {"flac.aiff", "\" is no WAV, AIFF or AU file (it is a FLAC file)"},
      {"missing.wav", "\": no such file."},
      {"folder.wav", "\": not a regular file (a folder, a FIFO or a device)."},
  };
  for (const Case& c : cases)
    EXPECT_THAT(ErrorOf([&] { OpenAudioFile(dir.Path(c.Name)); }),
                HasSubstr('"' + dir.Path(c.Name) + c.Says))
        << c.Name;
}

// The limit is judged from the header; a file cut short opens with what it
// holds and its shortfall goes to the caller, once, with libsndfile's counts.
TEST(AudioFileOpener, FrameLimitAndShortfallAreTheCallersToSet) {
  TScratchDir dir;
  const std::string whole = DataPath("8000-2-pcm24.wav");
  const int64_t frames = ReadWithSndfile(whole).Frames;
  std::vector<uint8_t> bytes = ReadFileBytes(whole);
  bytes.resize(bytes.size() - 600);
  const std::string cut = dir.Path("cut.wav");
  WriteFileBytes(cut, bytes);
  const int64_t present = ReadWithSndfile(cut).Frames;
  ASSERT_LT(present, frames);

  for (const bool header : {false, true}) {
    SCOPED_TRACE(header ? "header only" : "samples");
    TAudioFileOpening how;
    how.HeaderOnly = header;
    how.MaximumFrames = frames - 1;
    EXPECT_THAT(ErrorOf([&] { OpenAudioFile(whole, how); }),
                HasSubstr("holds " + std::to_string(frames) + " sample frames, more than the " +
                          std::to_string(frames - 1) + " that can be used: shorten it."));
    how.MaximumFrames = frames;
    std::vector<std::string> told;
    how.OnShortfall = [&](const std::string& Shortfall) { told.push_back(Shortfall); };
    EXPECT_EQ(OpenAudioFile(whole, how)->SampleFrames(), frames);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(OpenAudioFile(cut, how)->SampleFrames(), present);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told.front(),
                HasSubstr("is shorter than its header says: it holds " + std::to_string(present) +
                          " of the " + std::to_string(frames) + " frames the header declares"));
  }
}
