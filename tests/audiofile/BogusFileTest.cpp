#include <filesystem>

#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileFormats.h"

namespace {
std::vector<uint8_t> Garbage(size_t Size, uint32_t Seed) {
  std::vector<uint8_t> bytes(Size);
  for (uint8_t& b : bytes) {
    Seed ^= Seed << 13, Seed ^= Seed >> 17, Seed ^= Seed << 5;
    b = static_cast<uint8_t>(Seed);
  }
  return bytes;
}

// Opens Bytes as a file of the registered format and reads what it offers.
// Returns the error text, or "" when the file opened. The samples a file
// announces must be justified by its size: at most two per byte (4-bit
// ADPCM), except for MPEG, which is decoded in full first.
std::string OpenAndRead(const TAudioFileFormat& Format, const std::vector<uint8_t>& Bytes) {
  std::unique_ptr<TAudioFile> file = Format.FileClass->Create();
  file->AttachStream(std::make_unique<TMemoryStream>(Bytes));
  try {
    file->OpenRead();
    if (file->State() == TAudioFileState::fsReading && file->Encoding() != TSampleEncoding::seMP3) {
      EXPECT_LE(int64_t(file->SampleFrames()) * file->Channels(), 2 * int64_t(Bytes.size()));
    }
    if (file->State() == TAudioFileState::fsReading) {
      std::vector<float> samples(4096);
      const int64_t total = int64_t(file->SampleFrames()) * std::max(file->Channels(), 0);
      for (int64_t at = 0; at < total + 64; at += 4096)
        file->ReadSamples(samples.data(), 4096);
      file->SeekToFrame(file->SampleFrames() / 2);
      file->ReadSamples(samples.data(), 100);
    }
    file->Close();
  } catch (const EAudioFileError& e) {
    return e.what();
  }
  return "";
}

// For every extension the registry lists, an empty file and a garbage file
// are refused with an error, through the file name as the user gives it.
TEST(BogusFile, EmptyAndGarbageAreRefusedForEveryExtension) {
  TScratchDir dir;
  const TAudioFileFormatsList& formats = AudioFileFormats();
  ASSERT_EQ(formats.Count(), 3u);
  for (size_t i = 0; i < formats.Count(); ++i) {
    const TAudioFileFormat& format = formats[i];
    for (const auto& [name, bytes] :
         {std::pair{"empty", std::vector<uint8_t>()}, std::pair{"garbage", Garbage(5000, 7)}}) {
      SCOPED_TRACE(format.Extension + ": " + name);
      const std::string path = dir.Path(std::string(name) + "." + format.Extension);
      WriteFileBytes(path, bytes);
      std::unique_ptr<TAudioFile> file =
          AudioFileFormats().FindByFileName(path)->FileClass->Create();
      file->SetFileName(path);
      EXPECT_THROW(file->OpenRead(), EAudioFileError);
      EXPECT_EQ(file->State(), TAudioFileState::fsClosed);
    }
  }
}

// Garbage behind a valid magic, and every truncation of every fixture:
// each either opens and reads to the end or raises a clear error.
TEST(BogusFile, GarbageBehindTheMagicAndTruncatedFixturesNeverCrash) {
  const TAudioFileFormatsList& formats = AudioFileFormats();
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> magics = {
      {"wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"aif", {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'}},
      {"au", {'.', 's', 'n', 'd'}}};
  for (const auto& [extension, magic] : magics) {
    const TAudioFileFormat& format = *formats.FindByFileName("x." + extension);
    for (uint32_t seed = 1; seed <= 50; ++seed) {
      std::vector<uint8_t> bytes = magic;
      const std::vector<uint8_t> tail = Garbage(64 + seed * 13, seed);
      bytes.insert(bytes.end(), tail.begin(), tail.end());
      SCOPED_TRACE(extension + " seed " + std::to_string(seed));
      OpenAndRead(format, bytes); // checks the announced size; errors are fine here
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(DataPath(""))) {
    const TAudioFileFormat* format = formats.FindByFileName(entry.path().string());
    if (!format) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> whole = ReadFileBytes(entry.path().string());
    EXPECT_EQ(OpenAndRead(*format, whole), "");
    for (size_t cut = 0; cut < whole.size(); cut += cut < 128 ? 1 : 61) {
      const std::vector<uint8_t> part(whole.begin(),
                                      whole.begin() + static_cast<std::ptrdiff_t>(cut));
      const std::string error = OpenAndRead(*format, part);
      if (cut < 4) {
        EXPECT_NE(error, "") << "cut at " << cut;
      }
    }
  }
}
} // namespace
