#include <cmath>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AIFFFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"

namespace {
class AiffFixtureRead : public ::testing::TestWithParam<int> {};

TEST_P(AiffFixtureRead, EqualsLibsndfileSampleForSample) {
  const int bits = GetParam();
  const std::string path = DataPath("8000-2-pcm" + std::to_string(bits) + ".aif");
  const TSndfileImage ref = ReadWithSndfile(path);
  TAIFFFile aiff;
  aiff.SetFileName(path);
  aiff.OpenRead();
  EXPECT_TRUE(aiff.FormatValid());
  EXPECT_EQ(aiff.Encoding(), TSampleEncoding::seLinear);
  EXPECT_EQ(aiff.BitsPerSample(), bits);
  EXPECT_EQ(aiff.Channels(), ref.Channels);
  EXPECT_EQ(aiff.SampleRate(), ref.SampleRate);
  ASSERT_EQ(aiff.SampleFrames(), ref.Frames);
  const std::vector<float> ours = ReadAllSamples(aiff);
  const double scale = 1.0 / (std::ldexp(1.0, bits - 1) - 1);
  for (size_t i = 0; i < ours.size(); ++i)
    ASSERT_EQ(ours[i], static_cast<float>((ref.Ints[i] >> (32 - bits)) * scale)) << i;
  ASSERT_TRUE(aiff.SeekToFrame(10));
  float frame[2];
  aiff.ReadSamples(frame, 2);
  EXPECT_EQ(frame[1], ours[21]);
}

INSTANTIATE_TEST_SUITE_P(Sox, AiffFixtureRead, ::testing::Values(8, 16, 24, 32));

class AiffWrite : public ::testing::TestWithParam<int> {};

TEST_P(AiffWrite, LibsndfileReadsBackWhatWasWritten) {
  const int bits = GetParam();
  TScratchDir dir;
  const std::string path = dir.Path("out.aif");
  const std::vector<float> samples = {0.0f, 0.5f,  -0.5f, 1.0f,  -1.0f,
                                      1.5f, -1.5f, 0.1f,  -0.3f, 1e-6f};
  TAIFFFile aiff;
  aiff.SetBitsPerSample(bits);
  ExpectWrittenStereoReadsBack(aiff, path, bits, false, 22050, samples);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, AiffWrite, ::testing::Values(8, 16, 24, 32));

TEST(AiffWriteHeader, Mono16BitBytesAsTheTableSays) {
  TScratchDir dir;
  const std::string path = dir.Path("mono.aif");
  TAIFFFile aiff;
  aiff.SetFileName(path);
  aiff.SetChannels(1);
  aiff.SetBitsPerSample(16);
  aiff.SetSampleRate(44100);
  aiff.SetSampleFrames(2);
  aiff.OpenWrite();
  const float samples[2] = {0.5f, -1.0f};
  aiff.WriteSamples(samples, 2);
  aiff.Close();
  const std::vector<uint8_t> expected = {
      'F', 'O', 'R',  'M',  0,    0,    0,   50, 'A', 'I', 'F', 'F', 'C',
      'O', 'M', 'M',  0,    0,    0,    18,  0,  1,   0,   0,   0,   2,
      0,   16,  0x40, 0x0E, 0xAC, 0x44, 0,   0,  0,   0,   0,   0, // 1 ch, 2 frames, 44100
      'S', 'S', 'N',  'D',  0,    0,    0,   12, 0,   0,   0,   0,   0,
      0,   0,   0,    0x40, 0x00, 0x80, 0x01}; // 16384 (ties to even), -32767
  EXPECT_EQ(ReadFileBytes(path), expected);    // 54 + 2n bytes
}

std::vector<uint8_t> Common(int Channels, uint32_t Frames, int Bits, double Rate = 8000) {
  std::vector<uint8_t> c = Be16({Channels});
  const auto frames = Be32({Frames});
  c.insert(c.end(), frames.begin(), frames.end());
  const auto bits = Be16({Bits});
  c.insert(c.end(), bits.begin(), bits.end());
  uint8_t rate[10];
  DoubleToExtended(Rate, rate);
  c.insert(c.end(), rate, rate + 10);
  return c;
}

std::vector<uint8_t> Sound(uint32_t Offset, const std::vector<uint8_t>& Samples) {
  std::vector<uint8_t> s = Be32({Offset, 0});
  s.insert(s.end(), Offset, 0xEE);
  s.insert(s.end(), Samples.begin(), Samples.end());
  return s;
}

struct TAiffCase {
  const char* Name;
  std::vector<uint8_t> Image;
  const char* Message;
  std::vector<float> Expected; // the whole file's samples
};

std::vector<TAiffCase> AiffCases() {
  auto form = [] { return TRiffBuilder("FORM", "AIFF", true); };
  return {
      {"SSND offset 4",
       form()
           .Chunk("COMM", Common(1, 2, 16))
           .Chunk("SSND", Sound(4, Be16({0x4000, -0x8000})))
           .Finish(),
       nullptr,
       {static_cast<float>(16384 / 32767.0), static_cast<float>(-32768 / 32767.0)}},
      {"12-bit in 16",
       form().Chunk("COMM", Common(1, 1, 12)).Chunk("SSND", Sound(0, Be16({0x7FF0}))).Finish(),
       nullptr,
       {static_cast<float>(0x7FF0 / 32767.0)}},
      {"8-bit 0x80 and 0x7F",
       form().Chunk("COMM", Common(1, 2, 8)).Chunk("SSND", Sound(0, {0x80, 0x7F})).Finish(),
       nullptr,
       {static_cast<float>(-128 / 127.0), 1.0f}},
      {"lower-case ids, unknown chunks and an odd one",
       TRiffBuilder("form", "aiff", true)
           .Chunk("NAME", {'a', 'b', 'c'})
           .Chunk("comm", Common(1, 1, 16))
           .Chunk("ANNO", {1, 2, 3, 4})
           .Chunk("ssnd", Sound(0, Be16({0x100})))
           .Finish(),
       nullptr,
       {static_cast<float>(256 / 32767.0)}},
      {"unknown chunk with a garbage size is searched past",
       form()
           .Chunk("COMM", Common(1, 1, 16))
           .Raw({'z', 'z', 'z', 'z', 0x7F, 0xFF, 0xFF, 0xFF})
           .Chunk("SSND", Sound(0, Be16({0x100})))
           .Finish(),
       nullptr,
       {static_cast<float>(256 / 32767.0)}},
      {"frames beyond the data are not invented",
       form().Chunk("COMM", Common(1, 1000000, 16)).Chunk("SSND", Sound(0, Be16({1, 2}))).Finish(),
       nullptr,
       {static_cast<float>(1 / 32767.0), static_cast<float>(2 / 32767.0)}},
      {"frames beyond a truncated SSND",
       form()
           .Chunk("COMM", Common(1, 1000, 16))
           .Chunk("SSND", Sound(0, Be16({1, 2})), false, 1000)
           .Finish(),
       nullptr,
       {static_cast<float>(1 / 32767.0), static_cast<float>(2 / 32767.0)}},
      {"AIFC",
       TRiffBuilder("FORM", "AIFC", true).Chunk("COMM", Common(1, 1, 16)).Finish(),
       "No AIFF Format",
       {}},
      {"RIFF", TRiffBuilder("RIFF", "AIFF", true).Finish(), "FORM Chunk not found", {}},
      {"no COMM", form().Chunk("SSND", Sound(0, {})).Finish(), "No Format Description!", {}},
      {"no SSND", form().Chunk("COMM", Common(1, 1, 16)).Finish(), "No DATA found!", {}},
      {"0 channels",
       form().Chunk("COMM", Common(0, 1, 16)).Chunk("SSND", Sound(0, {1, 2})).Finish(),
       "Invalid AIFF format: the file declares 0 channels.",
       {}},
      {"0 Hz",
       form().Chunk("COMM", Common(1, 1, 16, 0)).Chunk("SSND", Sound(0, {1, 2})).Finish(),
       "Unsupported AIFF file: its header declares a sample rate of 0 Hz, outside the 1 Hz to 384 "
       "kHz that can be used. Repair the header or resample the file with sox.",
       {}},
      {"1e300 Hz",
       form().Chunk("COMM", Common(1, 1, 16, 1e300)).Chunk("SSND", Sound(0, {1, 2})).Finish(),
       "Unsupported AIFF file: its header declares a sample rate of 1e+300 Hz, outside the 1 Hz "
       "to 384 kHz that can be used. Repair the header or resample the file with sox.",
       {}},
      {"33 bits",
       form().Chunk("COMM", Common(1, 1, 33)).Chunk("SSND", Sound(0, {1, 2, 3, 4, 5})).Finish(),
       "Unsupported AIFF format: 33-bit samples (1 to 32 bits are read).",
       {}},
  };
}

TEST(AiffRead, StructuresAndMessages) {
  for (const TAiffCase& c : AiffCases()) {
    SCOPED_TRACE(c.Name);
    TAIFFFile aiff;
    aiff.AttachStream(std::make_unique<TMemoryStream>(c.Image));
    if (c.Message) {
      EXPECT_EQ(ErrorOf([&] { aiff.OpenRead(); }), c.Message);
      EXPECT_EQ(aiff.State(), TAudioFileState::fsClosed);
      continue;
    }
    ASSERT_NO_THROW(aiff.OpenRead());
    EXPECT_EQ(ReadAllSamples(aiff), c.Expected);
  }
}

TEST(AiffEncoding, OnlyLinear) {
  TAIFFFile aiff;
  EXPECT_NO_THROW(aiff.SetEncoding(TSampleEncoding::seLinear));
  EXPECT_EQ(ErrorOf([&] { aiff.SetEncoding(TSampleEncoding::seFloat); }),
            "Invalid Encoding for AIFF Files!");
  EXPECT_EQ(aiff.Channels(), 0); // a new object's Common fields are zero
  EXPECT_EQ(aiff.SampleFrames(), 0);
  EXPECT_FALSE(aiff.FormatValid());
}
} // namespace

TEST(AiffWriteHeader, FrameCountsPastTheFrameFieldAreRefusedWithoutOverflow) {
  for (const TFrame frames : {TFrame{1} << 32, INT64_MAX}) {
    SCOPED_TRACE(frames);
    TAIFFFile aiff;
    aiff.AttachStream(std::make_unique<TMemoryStream>());
    aiff.SetChannels(1);
    aiff.SetBitsPerSample(8);
    aiff.SetSampleRate(44100);
    aiff.SetSampleFrames(frames);
    EXPECT_EQ(aiff.SampleFrames(), frames);
    EXPECT_EQ(ErrorOf([&] { aiff.OpenWrite(); }),
              "Too many sample frames for one AIFF file (at most 4 GiB of data).");
  }
}
