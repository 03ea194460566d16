#include <cmath>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/PcmCodec.h"

namespace {
struct TAuFixture {
  const char* Name;
  TSampleEncoding Encoding;
  int Bits;
};
void PrintTo(const TAuFixture& Value, std::ostream* Out) {
  *Out << Value.Name << " " << Value.Bits;
}

std::string AuName(const TAuFixture& f) {
  return (f.Encoding == TSampleEncoding::seFloat ? "float" : "pcm") + std::to_string(f.Bits);
}

class AuFixtureRead : public ::testing::TestWithParam<TAuFixture> {};

TEST_P(AuFixtureRead, EqualsLibsndfileSampleForSample) {
  const TAuFixture& f = GetParam();
  const std::string path = DataPath(f.Name);
  const TSndfileImage ref = ReadWithSndfile(path);
  TAUFile au;
  au.SetFileName(path);
  au.OpenRead();
  EXPECT_TRUE(au.FormatValid());
  EXPECT_EQ(au.Encoding(), f.Encoding);
  EXPECT_EQ(au.BitsPerSample(), f.Bits);
  EXPECT_EQ(au.Channels(), ref.Channels);
  EXPECT_EQ(au.SampleRate(), ref.SampleRate);
  EXPECT_EQ(au.DataOffset(), 44u); // sox writes an annotation after the header
  ASSERT_EQ(au.SampleFrames(), ref.Frames);
  const std::vector<float> ours = ReadAllSamples(au);
  for (size_t i = 0; i < ours.size(); ++i) {
    const float expected =
        f.Encoding == TSampleEncoding::seFloat
            ? static_cast<float>(ref.Doubles[i])
            : static_cast<float>((ref.Ints[i] >> (32 - f.Bits)) * std::ldexp(1.0, 1 - f.Bits));
    ASSERT_EQ(ours[i], expected) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sox, AuFixtureRead,
    ::testing::Values(TAuFixture{"8000-2-pcm16.au", TSampleEncoding::seLinear, 16},
                      TAuFixture{"8000-2-pcm24.au", TSampleEncoding::seLinear, 24},
                      TAuFixture{"8000-2-pcm32.au", TSampleEncoding::seLinear, 32},
                      TAuFixture{"8000-1-float32.au", TSampleEncoding::seFloat, 32},
                      TAuFixture{"8000-1-float64.au", TSampleEncoding::seFloat, 64}),
    [](const auto& Info) { return AuName(Info.param); });

// µ-law is read on the continuous curve, not G.711's segments; against
// sox's G.711 decode it stays within 0.025 (3.7 % of the value).
TEST(AuMuLaw, ContinuousCurveNearSoxDecode) {
  const std::string path = DataPath("8000-1-mulaw.au");
  const std::vector<uint8_t> bytes = RunCommand("sox '" + path + "' -t f32 -");
  std::vector<float> sox(bytes.size() / 4);
  std::memcpy(sox.data(), bytes.data(), sox.size() * 4);
  TAUFile au;
  au.SetFileName(path);
  au.OpenRead();
  EXPECT_EQ(au.Encoding(), TSampleEncoding::seMuLaw);
  ASSERT_EQ(static_cast<size_t>(au.SampleFrames()), sox.size());
  const std::vector<float> ours = ReadAllSamples(au);
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_NEAR(ours[i], sox[i], 0.025) << i;
    if (std::fabs(sox[i]) > 0.01) {
      ASSERT_NEAR(ours[i] / sox[i], 1.0, 0.037) << i;
    }
  }
  EXPECT_EQ(MuLawToFloat(0x80), 1.0f);
  EXPECT_EQ(MuLawToFloat(0x00), -1.0f);
}

class AuWrite : public ::testing::TestWithParam<TAuFixture> {};

TEST_P(AuWrite, LibsndfileReadsBackWhatWasWritten) {
  const TAuFixture& f = GetParam();
  TScratchDir dir;
  const std::string path = dir.Path("out.au");
  const std::vector<float> samples = {0.0f, 0.5f,  -0.5f, 1.0f,  -1.0f,
                                      1.5f, -1.5f, 0.1f,  -0.3f, 1e-6f};
  TAUFile au;
  au.SetBitsPerSample(f.Bits);
  au.SetEncoding(f.Encoding);
  ExpectWrittenStereoReadsBack(au, path, f.Bits, f.Encoding == TSampleEncoding::seFloat, 11025,
                               samples);
}

INSTANTIATE_TEST_SUITE_P(EveryWriterCode, AuWrite,
                         ::testing::Values(TAuFixture{"", TSampleEncoding::seLinear, 8},
                                           TAuFixture{"", TSampleEncoding::seLinear, 16},
                                           TAuFixture{"", TSampleEncoding::seLinear, 24},
                                           TAuFixture{"", TSampleEncoding::seLinear, 32},
                                           TAuFixture{"", TSampleEncoding::seFloat, 32},
                                           TAuFixture{"", TSampleEncoding::seFloat, 64}),
                         [](const auto& Info) { return AuName(Info.param); });

TEST(AuWriteHeader, Mono16BitBytesAsTheTableSays) {
  TScratchDir dir;
  const std::string path = dir.Path("mono.au");
  TAUFile au;
  au.SetFileName(path);
  au.SetChannels(1);
  au.SetBitsPerSample(16);
  au.SetSampleRate(8000);
  au.SetSampleFrames(2);
  au.OpenWrite();
  const float samples[2] = {1.0f, -0.5f};
  au.WriteSamples(samples, 2);
  au.Close();
  const std::vector<uint8_t> expected = {'.',  's',  'n', 'd', 0, 0, 0,    24,   0,
                                         0,    0,    4,   0,   0, 0, 3,    0,    0,
                                         0x1F, 0x40, 0,   0,   0, 1, 0x7F, 0xFF, // 1.0 stores 32767
                                         0xC0, 0x00}; // -16383.5 rounds to the even -16384
  EXPECT_EQ(ReadFileBytes(path), expected);           // 24 + 2n bytes
  TAUFile back;
  back.SetFileName(path);
  back.OpenRead();
  float first;
  back.ReadSamples(&first, 1);
  EXPECT_EQ(first, 32767.0f / 32768); // reading divides by 2^15
}

TEST(AuRead, AnnotationMovesTheDataAndSizesAreCheckedAgainstTheFile) {
  struct TRow {
    const char* Name;
    uint32_t Offset, Size;
    std::vector<float> Expected;
  };
  const TRow rows[] = {
      {"offset 32", 32, 4, {0.5f, -1.0f}},
      {"unknown size (0xFFFFFFFF)", 32, 0xFFFFFFFF, {0.5f, -1.0f}},
      {"size beyond the file",
       24,
       1000,
       {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, -1.0f}}, // annotation read as samples
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    std::vector<uint8_t> image = {'.', 's', 'n', 'd'};
    const auto fields = Be32({r.Offset, r.Size, 3, 8000, 1});
    image.insert(image.end(), fields.begin(), fields.end());
    image.resize(32, 0); // annotation
    const auto samples = Be16({0x4000, -0x8000});
    image.insert(image.end(), samples.begin(), samples.end());
    TAUFile au;
    au.AttachStream(std::make_unique<TMemoryStream>(image));
    au.OpenRead();
    EXPECT_EQ(ReadAllSamples(au), r.Expected);
    ASSERT_TRUE(au.SeekToFrame(static_cast<int32_t>(r.Expected.size()) - 1));
    float last;
    au.ReadSamples(&last, 1);
    EXPECT_EQ(last, -1.0f);
  }
}

std::vector<uint8_t> AuImage(uint32_t Offset, uint32_t Code, uint32_t Channels,
                             uint32_t Rate = 8000) {
  std::vector<uint8_t> image = {'.', 's', 'n', 'd'};
  const auto fields = Be32({Offset, 4, Code, Rate, Channels});
  image.insert(image.end(), fields.begin(), fields.end());
  image.insert(image.end(), {1, 2, 3, 4});
  return image;
}

TEST(AuRead, Messages) {
  struct TRow {
    const char* Name;
    std::vector<uint8_t> Image;
    const char* OpenMessage; // null: opens, then reading fails with ReadMessage
    const char* ReadMessage;
  };
  const TRow rows[] = {
      {"not .snd", {'.', 'S', 'N', 'D', 0, 0, 0, 24}, "Not a Sound file!", nullptr},
      {"short header",
       {'.', 's', 'n', 'd', 0, 0},
       "Truncated AU file: the header needs 24 bytes, the file has 6.",
       nullptr},
      {"unknown code", AuImage(24, 99, 1),
       "Unsupported AU encoding: the header gives code 99; codes 1 to 7 are read (mu-law, 8- to "
       "32-bit linear PCM, 32- and 64-bit float). Convert the file with sox.",
       nullptr},
      {"code 0", AuImage(24, 0, 1),
       "Unsupported AU encoding: the header gives code 0; codes 1 to 7 are read (mu-law, 8- to "
       "32-bit linear PCM, 32- and 64-bit float). Convert the file with sox.",
       nullptr},
      {"code 8", AuImage(24, 8, 1),
       "Unsupported AU encoding: the header gives code 8; codes 1 to 7 are read (mu-law, 8- to "
       "32-bit linear PCM, 32- and 64-bit float). Convert the file with sox.",
       nullptr},
      {"0 Hz", AuImage(24, 3, 1, 0),
       "Unsupported AU file: its header declares a sample rate of 0 Hz, outside the 1 Hz to 384 "
       "kHz that can be used. Repair the header or resample the file with sox.",
       nullptr},
      {"4e9 Hz", AuImage(24, 3, 1, 4000000000u),
       "Unsupported AU file: its header declares a sample rate of 4000000000 Hz, outside the 1 Hz "
       "to 384 kHz that can be used. Repair the header or resample the file with sox.",
       nullptr},
      {"offset inside the header", AuImage(8, 3, 1),
       "Invalid AU file: the data offset 8 lies inside the 24-byte header.", nullptr},
      {"0 channels", AuImage(24, 3, 0), "Invalid AU file: the header declares 0 channels.",
       nullptr},
      {"A-law", AuImage(24, 27, 1), nullptr, "Unsupported!"},
      {"ADPCM", AuImage(24, 23, 1), nullptr, "Unsupported!"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    TAUFile au;
    au.AttachStream(std::make_unique<TMemoryStream>(r.Image));
    try {
      au.OpenRead();
      ASSERT_EQ(r.OpenMessage, nullptr) << "opened";
      float samples[2];
      au.ReadSamples(samples, 2);
      ADD_FAILURE() << "read";
    } catch (const EAudioFileError& e) {
      EXPECT_STREQ(e.what(), r.OpenMessage ? r.OpenMessage : r.ReadMessage);
    }
  }
  // The two codes whose header reads but whose samples do not say so at opening.
  const struct {
    uint32_t Code;
    const char* Problem;
  } unread[] = {
      {23, "its encoding is G.721 ADPCM (AU code 23), whose samples are not read: convert it to "
           "linear PCM with sox."},
      {27, "its encoding is A-law (AU code 27), whose samples are not read: convert it to linear "
           "PCM with sox."},
      {3, ""},
  };
  for (const auto& u : unread) {
    TAUFile au;
    au.AttachStream(std::make_unique<TMemoryStream>(AuImage(24, u.Code, 1)));
    au.OpenRead();
    EXPECT_EQ(au.FormatValid(), *u.Problem == 0) << u.Code;
    EXPECT_EQ(au.FormatProblem(), u.Problem);
  }
  TAUFile au;
  au.AttachStream(std::make_unique<TMemoryStream>(AuImage(24, 3, 1)));
  au.OpenRead();
  TArrayOfSingleArray channels;
  EXPECT_EQ(ErrorOf([&] { au.ReadSamplesPerChannel(channels, 1); }), "Unsupported!");
}

TEST(AuFormat, SettersFollowTheCodeTable) {
  TAUFile au;
  EXPECT_EQ(au.EncodingCode(), 6u); // a new object is 32-bit float
  au.SetBitsPerSample(32);
  EXPECT_EQ(au.EncodingCode(), 6u); // 32 bits keeps float
  au.SetBitsPerSample(16);
  EXPECT_EQ(au.EncodingCode(), 3u);
  au.SetBitsPerSample(24);
  au.SetEncoding(TSampleEncoding::seFloat);
  EXPECT_EQ(au.EncodingCode(), 6u);
  au.SetEncoding(TSampleEncoding::seLinear);
  EXPECT_EQ(au.EncodingCode(), 4u);
  au.SetBitsPerSample(64);
  EXPECT_EQ(au.EncodingCode(), 7u);
  au.SetEncoding(TSampleEncoding::seMuLaw);
  EXPECT_EQ(au.Encoding(), TSampleEncoding::seMuLaw);
  au.SetEncoding(TSampleEncoding::seIMAADPCM);
  EXPECT_EQ(au.EncodingCode(), 23u);
  au.SetEncoding(TSampleEncoding::seALaw);
  EXPECT_EQ(au.EncodingCode(), 27u);
  EXPECT_EQ(ErrorOf([&] { au.SetEncoding(TSampleEncoding::seMP3); }), "Invalid Encoding for *.au!");
}

TEST(AuFormat, WritingAnUnwritableCodeFails) {
  TScratchDir dir;
  TAUFile au;
  au.SetFileName(dir.Path("mulaw.au"));
  au.SetChannels(1);
  au.SetEncoding(TSampleEncoding::seMuLaw);
  au.OpenWrite();
  const float x = 0.5f;
  EXPECT_EQ(ErrorOf([&] { au.WriteSamples(&x, 1); }), "Unsupported!");
}
} // namespace
