#include <cmath>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/WaveFile.h"

namespace {
std::vector<int16_t> ReadAllAs16(TWaveFile& Wave, int Piece) {
  const std::vector<float> samples = ReadAllSamples(Wave, Piece);
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lrint(samples[i] * 32767.0));
  return out;
}

int MaxDifference(const std::vector<int16_t>& A, const std::vector<int16_t>& B) {
  int worst = 0;
  for (size_t i = 0; i < std::min(A.size(), B.size()); ++i)
    worst = std::max(worst, std::abs(A[i] - B[i]));
  return worst;
}

struct TAdpcmFixture {
  const char* Name;
  TSampleEncoding Encoding;
  int Channels;
};
void PrintTo(const TAdpcmFixture& Value, std::ostream* Out) {
  *Out << Value.Name;
}

class AdpcmFixtureRead : public ::testing::TestWithParam<TAdpcmFixture> {};

// Both oracles decode every block the data holds; a "fact" chunk tells how
// many frames are real, and our reader stops there (sox pads its last block).
TEST_P(AdpcmFixtureRead, WithinOneStepOfLibsndfileAndSox) {
  const TAdpcmFixture& f = GetParam();
  const std::string path = DataPath(f.Name);
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  EXPECT_EQ(wave.Encoding(), f.Encoding);
  EXPECT_EQ(wave.BitsPerSample(), 4);
  ASSERT_EQ(wave.Channels(), f.Channels);
  ASSERT_GE(wave.FactSampleCount(), 0);
  EXPECT_EQ(wave.SampleFrames(), wave.FactSampleCount());

  const TSndfileImage sndfile = ReadWithSndfile(path);
  ASSERT_GE(sndfile.Frames, wave.SampleFrames());
  std::vector<int16_t> libsndfile(static_cast<size_t>(wave.SampleFrames()) * f.Channels);
  for (size_t i = 0; i < libsndfile.size(); ++i)
    libsndfile[i] = static_cast<int16_t>(sndfile.Ints[i] >> 16);
  std::vector<int16_t> sox = AsInt16(RunCommand("sox -D '" + path + "' -t s16 -"));
  ASSERT_GE(sox.size(), libsndfile.size());
  sox.resize(libsndfile.size());

  for (int piece : {1, 7, 1 << 20}) {
    ASSERT_TRUE(wave.SeekToFrame(0));
    const std::vector<int16_t> ours = ReadAllAs16(wave, piece);
    EXPECT_LE(MaxDifference(ours, libsndfile), 1) << "pieces of " << piece;
    EXPECT_LE(MaxDifference(ours, sox), 1) << "pieces of " << piece;
  }

  // A seek into the middle of a block, and the raw 16-bit bytes, agree.
  const TFrame frame = wave.SampleFrames() / 2 + 3;
  ASSERT_TRUE(wave.SeekToFrame(frame));
  std::vector<uint8_t> raw(4 * static_cast<size_t>(f.Channels));
  ASSERT_EQ(wave.ReadRawData(raw.data(), static_cast<int32_t>(raw.size())), raw.size());
  const std::vector<int16_t> fromRaw = AsInt16(raw);
  for (size_t i = 0; i < fromRaw.size(); ++i)
    EXPECT_LE(std::abs(fromRaw[i] - libsndfile[static_cast<size_t>(frame) * f.Channels + i]), 1);
}

INSTANTIATE_TEST_SUITE_P(
    SoxAndFfmpeg, AdpcmFixtureRead,
    ::testing::Values(TAdpcmFixture{"8000-1-msadpcm-sox.wav", TSampleEncoding::seMSADPCM, 1},
                      TAdpcmFixture{"8000-2-msadpcm-sox.wav", TSampleEncoding::seMSADPCM, 2},
                      TAdpcmFixture{"8000-1-msadpcm-ffmpeg.wav", TSampleEncoding::seMSADPCM, 1},
                      TAdpcmFixture{"8000-2-msadpcm-ffmpeg.wav", TSampleEncoding::seMSADPCM, 2},
                      TAdpcmFixture{"8000-1-imaadpcm-sox.wav", TSampleEncoding::seIMAADPCM, 1},
                      TAdpcmFixture{"8000-2-imaadpcm-sox.wav", TSampleEncoding::seIMAADPCM, 2},
                      TAdpcmFixture{"8000-1-imaadpcm-ffmpeg.wav", TSampleEncoding::seIMAADPCM, 1},
                      TAdpcmFixture{"8000-2-imaadpcm-ffmpeg.wav", TSampleEncoding::seIMAADPCM, 2}),
    [](const auto& Info) {
      std::string name = Info.param.Name;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Damaged ADPCM files, made from a fixture by changing a few bytes.
struct TAdpcmDamage {
  const char* Name;
  const char* Fixture;
  size_t Offset; // into the file
  std::vector<uint8_t> Bytes;
  const char* Message; // thrown by OpenRead, or by the first read when ReadFails
  bool ReadFails;
};

TEST(AdpcmDamage, ClearErrors) {
  // sox's MS ADPCM files: "fmt " contents at 20, bits at 34, coefficient
  // count at 40, data contents at 90; its IMA ADPCM files: bits at 34.
  const TAdpcmDamage rows[] = {
      {"predictor beyond the coefficient table",
       "8000-1-msadpcm-sox.wav",
       90,
       {7},
       "Corrupt MS ADPCM data: predictor 7 in a block, but the format lists only 7 coefficient "
       "pairs.",
       true},
      {"coefficient table longer than the chunk",
       "8000-1-msadpcm-sox.wav",
       40,
       {40, 0},
       "Invalid MS ADPCM format: the coefficient table is missing or longer than the format chunk.",
       false},
      {"no coefficients",
       "8000-1-msadpcm-sox.wav",
       40,
       {0, 0},
       "Invalid MS ADPCM format: the coefficient table is missing or longer than the format chunk.",
       false},
      {"3-bit IMA",
       "8000-1-imaadpcm-sox.wav",
       34,
       {3, 0},
       "IMA ADPCM with 3 bits per sample is not supported (4 bits are read).",
       false},
      {"blocks too small for the header",
       "8000-2-msadpcm-sox.wav",
       32,
       {10, 0},
       "Invalid MS ADPCM format: blocks of 10 bytes cannot hold 2 channels.",
       false},
  };
  for (const TAdpcmDamage& r : rows) {
    SCOPED_TRACE(r.Name);
    std::vector<uint8_t> bytes = ReadFileBytes(DataPath(r.Fixture));
    ASSERT_GT(bytes.size(), r.Offset + r.Bytes.size());
    std::copy(r.Bytes.begin(), r.Bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(r.Offset));
    TWaveFile wave;
    wave.AttachStream(std::make_unique<TMemoryStream>(bytes));
    try {
      wave.OpenRead();
      ASSERT_TRUE(r.ReadFails) << "opened";
      std::vector<float> samples(16);
      wave.ReadSamples(samples.data(), 16);
      ADD_FAILURE() << "read";
    } catch (const EAudioFileError& e) {
      EXPECT_STREQ(e.what(), r.Message);
    }
  }
}

TEST(AdpcmDamage, TruncatedDataEndsInsideTheLastBlock) {
  std::vector<uint8_t> bytes = ReadFileBytes(DataPath("8000-1-imaadpcm-ffmpeg.wav"));
  const size_t cut = bytes.size() - 1024 + 300; // keeps 300 bytes of its only block
  bytes.resize(cut);
  TWaveFile wave;
  wave.AttachStream(std::make_unique<TMemoryStream>(bytes));
  wave.OpenRead();
  // A block of 1024 bytes holds 2041 frames; 300 bytes hold 1 + (296 / 4) * 8.
  EXPECT_EQ(wave.SampleFrames(), 1 + 296 / 4 * 8);
  std::vector<float> samples(static_cast<size_t>(wave.SampleFrames()) + 5, 1.0f);
  wave.ReadSamples(samples.data(), static_cast<int32_t>(samples.size()));
  EXPECT_THAT(std::vector<float>(samples.end() - 5, samples.end()), ::testing::Each(0.0f));
}

// MPEG audio: the whole file is decoded to PCM first. ffmpeg's decoder is
// the reference. Neither it nor libmpg123 trims the encoder delay or the
// padding here (a WAV carries no LAME tag), so both outputs start at the
// first frame and have the same length; they differ by float-to-integer
// rounding only.
TEST(MpegWave, DecodesLikeFfmpegWithinTwoSteps) {
  const std::string path = DataPath("22050-1-mp3.wav");
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  EXPECT_TRUE(wave.FormatValid());
  EXPECT_EQ(wave.Encoding(), TSampleEncoding::seMP3);
  EXPECT_EQ(wave.FormatTag(), 0x55);
  EXPECT_EQ(wave.Channels(), 1);
  EXPECT_EQ(wave.SampleRate(), 22050);
  EXPECT_EQ(wave.BitsPerSample(), 16);
  const std::vector<int16_t> ffmpeg =
      AsInt16(RunCommand("ffmpeg -nostdin -loglevel error -i '" + path + "' -f s16le -"));
  ASSERT_EQ(static_cast<size_t>(wave.SampleFrames()), ffmpeg.size());
  const std::vector<int16_t> ours = ReadAllAs16(wave, 1000);
  EXPECT_LE(MaxDifference(ours, ffmpeg), 2);
  // The tone is really there (ffmpeg's sine source peaks at 1/8, 4096).
  EXPECT_GT(*std::max_element(ours.begin(), ours.end()), 3500);

  ASSERT_TRUE(wave.SeekToFrame(2000));
  uint8_t raw[2];
  ASSERT_EQ(wave.ReadRawData(raw, 2), 2);
  EXPECT_LE(std::abs(static_cast<int16_t>(raw[0] | raw[1] << 8) - ffmpeg[2000]), 2);
  wave.Close();
  EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
  wave.Reopen();
  EXPECT_EQ(wave.Encoding(), TSampleEncoding::seMP3);
  EXPECT_EQ(static_cast<size_t>(wave.SampleFrames()), ffmpeg.size());
}

// Opened for a description, the file is decoded in pieces and counted:
// the same format and frame count as the whole decode, as ffmpeg counts.
TEST(MpegWave, HeaderOpeningCountsWhatTheDecodeDelivers) {
  const std::string path = DataPath("22050-1-mp3.wav");
  const std::vector<int16_t> ffmpeg =
      AsInt16(RunCommand("ffmpeg -nostdin -loglevel error -i '" + path + "' -f s16le -"));
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenReadHeader();
  EXPECT_TRUE(wave.FormatValid());
  EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
  EXPECT_EQ(wave.Encoding(), TSampleEncoding::seMP3);
  EXPECT_EQ(wave.FormatTag(), 0x55);
  EXPECT_EQ(wave.Channels(), 1);
  EXPECT_EQ(wave.SampleRate(), 22050);
  EXPECT_EQ(wave.BitsPerSample(), 16);
  EXPECT_EQ(static_cast<size_t>(wave.SampleFrames()), ffmpeg.size());
  EXPECT_DOUBLE_EQ(wave.Duration(), double(ffmpeg.size()) / 22050);
  wave.Close();
  // An opening for samples afterwards decodes them as before.
  wave.OpenRead();
  EXPECT_LE(MaxDifference(ReadAllAs16(wave, 1000), ffmpeg), 2);
}

TEST(MpegWave, FormatChunkAfterAListChunkIsFound) {
  std::vector<uint8_t> bytes = ReadFileBytes(DataPath("22050-1-mp3.wav"));
  // Move a LIST chunk in front of "fmt ".
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  bytes.insert(bytes.begin() + 12, list.begin(), list.end());
  TWaveFile wave;
  wave.AttachStream(std::make_unique<TMemoryStream>(bytes));
  wave.OpenRead();
  EXPECT_TRUE(wave.FormatValid());
  EXPECT_EQ(wave.Encoding(), TSampleEncoding::seMP3);
  EXPECT_GT(wave.SampleFrames(), 6000);
}

// A decoding failure is no exception: the file is open without data.
TEST(MpegWave, UndecodableFilesLeaveFormatValidFalse) {
  const std::vector<uint8_t> original = ReadFileBytes(DataPath("22050-1-mp3.wav"));
  struct TRow {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<uint8_t> lower = original;
  std::memcpy(lower.data(), "riff", 4);
  std::memcpy(lower.data() + 8, "wave", 4);
  std::vector<uint8_t> noise = original;
  for (size_t i = 104; i < noise.size(); ++i)
    noise[i] = static_cast<uint8_t>(i * 37 % 251 & 0x0F);
  std::vector<uint8_t> empty = original;
  empty.resize(104); // header only: the data chunk claims bytes that are gone
  for (const TRow& r : {TRow{"lower-case RIFF and WAVE", lower},
                        TRow{"noise instead of frames", noise}, TRow{"no frames", empty}}) {
    SCOPED_TRACE(r.Name);
    TWaveFile header;
    header.AttachStream(std::make_unique<TMemoryStream>(r.Bytes));
    ASSERT_NO_THROW(header.OpenReadHeader());
    EXPECT_FALSE(header.FormatValid());
    EXPECT_EQ(header.SampleFrames(), 0);
    TWaveFile wave;
    wave.AttachStream(std::make_unique<TMemoryStream>(r.Bytes));
    ASSERT_NO_THROW(wave.OpenRead());
    EXPECT_FALSE(wave.FormatValid());
    EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
    EXPECT_EQ(wave.SampleFrames(), 0);
    float samples[4] = {1, 1, 1, 1};
    wave.ReadSamples(samples, 4);
    EXPECT_THAT(samples, ::testing::Each(0.0f));
    wave.Close();
  }
}
} // namespace
