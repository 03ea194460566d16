#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/WaveFile.h"

namespace {
// The value our reader's contract gives for a sample libsndfile read as the
// left-justified integer Ref: s / (2^(8b-1) - 1), and u / 127 - 1 for the
// unsigned bytes of 8-bit WAV.
float ExpectedPcm(int32_t Ref, int BytesPerSample) {
  const int32_t s = Ref >> (32 - 8 * BytesPerSample);
  if (BytesPerSample == 1) return static_cast<float>((s + 128) * (1.0 / 127) - 1.0);
  return static_cast<float>(s * (1.0 / (std::ldexp(1.0, 8 * BytesPerSample - 1) - 1)));
}

struct TFixture {
  const char* Name;
  TSampleEncoding Encoding;
  int BitsPerSample;
  int Channels;
};
void PrintTo(const TFixture& Value, std::ostream* Out) {
  *Out << Value.Name;
}

class WaveFixtureRead : public ::testing::TestWithParam<TFixture> {};

TEST_P(WaveFixtureRead, EqualsLibsndfileSampleForSample) {
  const TFixture& f = GetParam();
  const std::string path = DataPath(f.Name);
  const TSndfileImage ref = ReadWithSndfile(path);
  ASSERT_GT(ref.Frames, 0);

  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  EXPECT_TRUE(wave.FormatValid());
  EXPECT_EQ(wave.Encoding(), f.Encoding);
  EXPECT_EQ(wave.BitsPerSample(), f.BitsPerSample);
  EXPECT_EQ(wave.Channels(), f.Channels);
  EXPECT_EQ(wave.Channels(), ref.Channels);
  EXPECT_EQ(wave.SampleRate(), ref.SampleRate);
  ASSERT_EQ(wave.SampleFrames(), ref.Frames);
  const int bps = f.BitsPerSample / 8;

  // Pieces that straddle the reader's internal buffer in different ways.
  for (int piece : {1, 7, 4097, 1 << 20}) {
    ASSERT_TRUE(wave.SeekToFrame(0));
    const std::vector<float> ours = ReadAllSamples(wave, piece);
    for (size_t i = 0; i < ours.size(); ++i) {
      const float expected = f.Encoding == TSampleEncoding::seFloat
                                 ? static_cast<float>(ref.Doubles[i])
                                 : ExpectedPcm(ref.Ints[i], bps);
      ASSERT_EQ(ours[i], expected) << "sample " << i << ", read in pieces of " << piece;
    }
  }
  // Past the end the reader delivers silence.
  std::vector<float> tail(8, 0.5f);
  wave.ReadSamples(tail.data(), 8);
  EXPECT_THAT(tail, ::testing::Each(0.0f));
  wave.Close();
  EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
}

INSTANTIATE_TEST_SUITE_P(
    SoxAndFfmpeg, WaveFixtureRead,
    ::testing::Values(TFixture{"8000-1-pcm8.wav", TSampleEncoding::seLinear, 8, 1},
                      TFixture{"8000-2-pcm16.wav", TSampleEncoding::seLinear, 16, 2},
                      TFixture{"8000-2-pcm24.wav", TSampleEncoding::seLinear, 24, 2},
                      TFixture{"8000-1-pcm32.wav", TSampleEncoding::seLinear, 32, 1},
                      TFixture{"8000-2-float32.wav", TSampleEncoding::seFloat, 32, 2},
                      TFixture{"8000-1-float64.wav", TSampleEncoding::seFloat, 64, 1},
                      TFixture{"8000-2-pcm24-extensible.wav", TSampleEncoding::seLinear, 24, 2},
                      TFixture{"8000-1-float32-extensible.wav", TSampleEncoding::seFloat, 32, 1},
                      TFixture{"8000-1-float64-extensible.wav", TSampleEncoding::seFloat, 64, 1},
                      TFixture{"8000-4-pcm16-extensible.wav", TSampleEncoding::seLinear, 16, 4},
                      TFixture{"8000-1-pcm16-bext-list.wav", TSampleEncoding::seLinear, 16, 1}),
    [](const auto& Info) {
      std::string name = Info.param.Name;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(WaveRead, SeekAndRawDataAddressTheSameBytesAsTheFile) {
  const std::string path = DataPath("8000-2-pcm16.wav");
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  constexpr size_t kDataStart = 44; // sox: fmt then data
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  ASSERT_EQ(wave.SampleFrames(), 800);
  EXPECT_EQ(wave.DataPosition(), 0);

  std::vector<uint8_t> raw(100);
  ASSERT_TRUE(wave.SeekToFrame(790));
  // 10 frames of 4 bytes remain: the read is capped at the end of the data.
  EXPECT_EQ(wave.ReadRawData(raw.data(), 100), 40);
  EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 40, bytes.begin() + kDataStart + 790 * 4));
  EXPECT_EQ(wave.DataPosition(), 3200);
  EXPECT_EQ(wave.ReadRawData(raw.data(), 100), 0);

  ASSERT_TRUE(wave.SeekToFrame(3));
  float frame[2];
  wave.ReadSamples(frame, 2);
  const int16_t left = static_cast<int16_t>(bytes[kDataStart + 12] | bytes[kDataStart + 13] << 8);
  EXPECT_EQ(frame[0], static_cast<float>(left * (1.0 / 32767)));
}

// One row per structural quirk: the image, and either the message the
// reader must raise or the frames it must find (first sample 0x1234).
struct TStructureCase {
  const char* Name;
  std::vector<uint8_t> Image;
  const char* Message; // null: opens
  int32_t Frames;
};

std::vector<uint8_t> Samples16(int Count) {
  std::vector<int> v(static_cast<size_t>(Count), 0x0101);
  v[0] = 0x1234;
  return Le16(v);
}

std::vector<TStructureCase> StructureCases() {
  const auto fmt = PcmFormat(1, 1, 8000, 16);
  const auto data = Samples16(6);
  std::vector<uint8_t> fmt32 = PcmFormat(0xFE, 1, 8000, 16); // the 32-byte extensible form
  const auto ext = Le16({0, 0, 0, 0, 1, 0, 0, 0});
  fmt32.insert(fmt32.end(), ext.begin(), ext.end());
  std::vector<uint8_t> pcm12 = PcmFormat(1, 1, 8000, 12, 2);
  std::vector<uint8_t> alignZero = PcmFormat(1, 1, 8000, 16);
  alignZero[12] = 0; // block align: 0 bytes per frame
  std::vector<uint8_t> junk12(12, 'x');
  std::vector<uint8_t> dataInside = {'d', 'a', 't', 'a', 0, 0, 0, 0, 'x', 'x', 'x'};
  return {
      {"plain", TRiffBuilder().Chunk("fmt ", fmt).Chunk("data", data).Finish(), nullptr, 6},
      {"lower-case ids",
       TRiffBuilder("riff", "wave").Chunk("FMT ", fmt).Chunk("DATA", data).Finish(), nullptr, 6},
      {"fmt with a zero byte", TRiffBuilder().Chunk("fmt\0", fmt).Chunk("data", data).Finish(),
       nullptr, 6},
      {"unknown chunk of 12 bytes first",
       TRiffBuilder().Chunk("JUNK", junk12).Chunk("fmt ", fmt).Chunk("data", data).Finish(),
       nullptr, 6},
      {"unknown odd chunk with pad first",
       TRiffBuilder().Chunk("abcd", {1, 2, 3}).Chunk("fmt ", fmt).Chunk("data", data).Finish(),
       nullptr, 6},
      {"unknown chunk holding the word data",
       TRiffBuilder().Chunk("fmt ", fmt).Chunk("JUNK", dataInside).Chunk("data", data).Finish(),
       nullptr, 6},
      {"odd LIST before data",
       TRiffBuilder()
           .Chunk("fmt ", fmt)
           .Chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
           .Chunk("data", data)
           .Finish(),
       nullptr, 6},
      {"data after data: the first counts",
       TRiffBuilder().Chunk("fmt ", fmt).Chunk("data", data).Chunk("data", Samples16(2)).Finish(),
       nullptr, 6},
      {"data claiming more than the file holds",
       TRiffBuilder().Chunk("fmt ", fmt).Chunk("data", data, false, 1000).Finish(), nullptr, 6},
      {"data size 0xFFFFFFFF (streamed)",
       TRiffBuilder().Chunk("fmt ", fmt).Chunk("data", data, false, 0xFFFFFFFF).Finish(), nullptr,
       6},
      {"odd data size: the half sample is not a frame",
       TRiffBuilder().Chunk("fmt ", fmt).Chunk("data", data, false, 11).Finish(), nullptr, 5},
      {"unknown chunk running past the end is searched past",
       TRiffBuilder()
           .Chunk("fmt ", fmt)
           .Raw({'z', 'z', 'z', 'z', 0xFF, 0xFF, 0, 0})
           .Chunk("data", data)
           .Finish(),
       nullptr, 6},
      {"12-bit samples in 2 bytes",
       TRiffBuilder().Chunk("fmt ", pcm12).Chunk("data", data).Finish(), nullptr, 6},
      {"384000 Hz, the highest rate read",
       TRiffBuilder().Chunk("fmt ", PcmFormat(1, 1, 384000, 16)).Chunk("data", data).Finish(),
       nullptr, 6},
      {"32-byte extensible form", TRiffBuilder().Chunk("fmt ", fmt32).Chunk("data", data).Finish(),
       nullptr, 6},
      {"not RIFF", TRiffBuilder("RIFX").Chunk("fmt ", fmt).Chunk("data", data).Finish(),
       "RIFF Chunk not found", 0},
      {"RIFF but not WAVE", TRiffBuilder("RIFF", "AVI ").Chunk("fmt ", fmt).Finish(),
       "No WAVE Format", 0},
      {"only the RIFF id", {'R', 'I', 'F', 'F'}, "No WAVE Format", 0},
      {"no fmt", TRiffBuilder().Chunk("data", data).Finish(), "No Format Description!", 0},
      {"no data", TRiffBuilder().Chunk("fmt ", fmt).Finish(), "No DATA found!", 0},
      {"fmt truncated by the end of the file",
       TRiffBuilder().Chunk("data", data).Chunk("fmt ", {1, 0, 1}, true, 16).Finish(),
       "Unsupported WAV format: 0 bytes per PCM sample (1 to 4 are read).", 0},
      {"zero channels",
       TRiffBuilder().Chunk("fmt ", PcmFormat(1, 0, 8000, 16, 2)).Chunk("data", data).Finish(),
       "Invalid WAV format: the file declares 0 channels.", 0},
      {"block align 0", TRiffBuilder().Chunk("fmt ", alignZero).Chunk("data", data).Finish(),
       "Unsupported WAV format: 0 bytes per PCM sample (1 to 4 are read).", 0},
      {"5 bytes per PCM sample",
       TRiffBuilder().Chunk("fmt ", PcmFormat(1, 1, 8000, 40)).Chunk("data", data).Finish(),
       "Unsupported WAV format: 5 bytes per PCM sample (1 to 4 are read).", 0},
      {"2 bytes per float sample",
       TRiffBuilder().Chunk("fmt ", PcmFormat(3, 1, 8000, 16)).Chunk("data", data).Finish(),
       "Unsupported WAV format: 2 bytes per float sample (4 or 8 are read).", 0},
      {"0 Hz", TRiffBuilder().Chunk("fmt ", PcmFormat(1, 1, 0, 16)).Chunk("data", data).Finish(),
       "Unsupported WAV file: its header declares a sample rate of 0 Hz, outside the 1 Hz to 384 "
       "kHz that can be used. Repair the header or resample the file with sox.",
       0},
      {"384001 Hz",
       TRiffBuilder().Chunk("fmt ", PcmFormat(3, 1, 384001, 32)).Chunk("data", data).Finish(),
       "Unsupported WAV file: its header declares a sample rate of 384001 Hz, outside the 1 Hz "
       "to 384 kHz that can be used. Repair the header or resample the file with sox.",
       0},
      {"extensible tag in a 16-byte fmt",
       TRiffBuilder().Chunk("fmt ", PcmFormat(0xFFFE, 1, 8000, 16)).Chunk("data", data).Finish(),
       "Invalid WAV format: the format tag is 0xFFFE (extensible), but the format chunk holds only "
       "16 bytes, too few for the sub-format that names the encoding (40 are needed). Repair the "
       "file or convert it with ffmpeg.",
       0},
      {"A-law", TRiffBuilder().Chunk("fmt ", PcmFormat(6, 1, 8000, 8)).Chunk("data", data).Finish(),
       "Unsupported WAV encoding (format tag 0x0006): convert the file to PCM or float.", 0},
  };
}

TEST(WaveRead, StructuresRealFilesHaveAndMalformedOnes) {
  for (const TStructureCase& c : StructureCases()) {
    SCOPED_TRACE(c.Name);
    TWaveFile wave;
    wave.AttachStream(std::make_unique<TMemoryStream>(c.Image));
    if (c.Message) {
      EXPECT_EQ(ErrorOf([&] { wave.OpenRead(); }), c.Message);
      EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
      continue;
    }
    ASSERT_NO_THROW(wave.OpenRead());
    EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
    EXPECT_EQ(wave.SampleFrames(), c.Frames);
    float first[2];
    wave.ReadSamples(first, 2);
    EXPECT_EQ(first[0], static_cast<float>(0x1234 * (1.0 / 32767)));
    EXPECT_EQ(first[1], static_cast<float>(0x0101 * (1.0 / 32767)));
  }
}

TEST(WaveRead, FormatTagZeroLeavesTheFileClosedAndInvalid) {
  TWaveFile wave;
  wave.AttachStream(std::make_unique<TMemoryStream>(TRiffBuilder()
                                                        .Chunk("fmt ", PcmFormat(0, 1, 8000, 16))
                                                        .Chunk("data", Samples16(4))
                                                        .Finish()));
  EXPECT_NO_THROW(wave.OpenRead());
  EXPECT_FALSE(wave.FormatValid());
  EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
  EXPECT_EQ(wave.SampleFrames(), 0);
}

TEST(WaveRead, BextChunkBecomesATagWithItsFields) {
  TWaveFile wave;
  wave.SetFileName(DataPath("8000-1-pcm16-bext-list.wav"));
  wave.OpenRead();
  // The bext chunk, ffmpeg's LIST/INFO and the odd one make-fixtures adds.
  ASSERT_EQ(wave.Tags().size(), 3u);
  const auto* bext = dynamic_cast<const TBextChunkTag*>(wave.Tags()[0].get());
  ASSERT_NE(bext, nullptr);
  EXPECT_EQ(bext->TagName(), "Bext Chunk");
  // What ffmpeg was told (see make-fixtures); the content starts after fmt (36) and the bext header
  // (8).
  EXPECT_EQ(bext->Position(), 44);
  EXPECT_THAT(bext->TagSummary(),
              ::testing::StartsWith("Test tone, ffmpeg, , 2024-01-02, 03:04:05, 1234567, 0, "));
  EXPECT_EQ(wave.SampleFrames(), 400);
}

TEST(WaveRead, CartChunkFieldsAtTheirAes46Offsets) {
  std::vector<uint8_t> cart(700, 0);
  auto put = [&](size_t at, const char* text) {
    std::memcpy(cart.data() + at, text, std::strlen(text));
  };
  cart[0] = 0x65; // version 101
  put(4, "Title");
  put(68, "Artist");
  put(132, "Cut");
  put(196, "Client");
  put(260, "Cat");
  put(324, "Class");
  put(388, "Out");
  put(452, "2024/01/02");
  put(462, "03:04:05");
  put(470, "2025/01/02");
  put(480, "06:07:08");
  put(488, "App");
  put(552, "1.0");
  put(616, "User");
  cart[680] = 0xFF, cart[681] = 0xFF, cart[682] = 0xFF, cart[683] = 0xFF; // -1
  TWaveFile wave;
  wave.AttachStream(std::make_unique<TMemoryStream>(TRiffBuilder()
                                                        .Chunk("fmt ", PcmFormat(1, 1, 8000, 16))
                                                        .Chunk("cart", cart)
                                                        .Chunk("data", Samples16(2))
                                                        .Finish()));
  wave.OpenRead();
  ASSERT_EQ(wave.Tags().size(), 1u);
  EXPECT_EQ(wave.Tags()[0]->TagName(), "Cart Chunk");
  EXPECT_EQ(wave.Tags()[0]->TagSummary(),
            "101, Title, Artist, Cut, Client, Cat, Class, Out, 2024/01/02, 03:04:05, 2025/01/02, "
            "06:07:08, App, 1.0, User, -1");
  EXPECT_EQ(wave.SampleFrames(), 2);
}

TEST(WaveRead, FileNameAndOpenReadOnAnOpenFile) {
  const std::string path = DataPath("8000-2-pcm16.wav");
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  wave.SetFileName(path); // the same name keeps it open
  EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
  wave.OpenRead(); // only switches the state
  EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
  wave.SetChannels(5); // format setters do nothing while open
  wave.SetSampleRate(96000);
  EXPECT_EQ(wave.Channels(), 2);
  EXPECT_EQ(wave.SampleRate(), 8000);
  wave.SetFileName(DataPath("8000-1-pcm8.wav"));
  EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
  wave.OpenRead();
  EXPECT_EQ(wave.Channels(), 1);
  EXPECT_DOUBLE_EQ(wave.Duration(), 0.1);
  wave.Reopen(); // close and open again
  EXPECT_EQ(wave.State(), TAudioFileState::fsReading);
  EXPECT_EQ(wave.SampleFrames(), 800);
  wave.SetFileName("/nonexistent/zezavo.wav");
  EXPECT_NO_THROW(wave.Reopen()); // swallows the failure
  EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
}

TEST(WaveRead, MissingFileNamesTheFile) {
  TWaveFile wave;
  wave.SetFileName("/nonexistent/zezavo.wav");
  EXPECT_THAT(ErrorOf([&] { wave.OpenRead(); }), ::testing::HasSubstr("/nonexistent/zezavo.wav"));
}
} // namespace

namespace {
// A stream of Size bytes that begins with Head and holds 0xFE after it,
// without storing them: a file of gigabytes for a test that costs nothing.
class TSparseStream : public TStream {
public:
  TSparseStream(std::vector<uint8_t> Head, int64_t Size) : FHead(std::move(Head)), FSize(Size) {}
  size_t Read(void* Buffer, size_t Count) override {
    auto* out = static_cast<uint8_t*>(Buffer);
    const auto n = static_cast<size_t>(std::clamp<int64_t>(FSize - FPosition, 0, int64_t(Count)));
    for (size_t i = 0; i < n; ++i, ++FPosition)
      out[i] = FPosition < int64_t(FHead.size()) ? FHead[static_cast<size_t>(FPosition)] : 0xFE;
    return n;
  }
  void Write(const void*, size_t) override {
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed, "read-only");
  }
  void Seek(int64_t Position) override { FPosition = std::max<int64_t>(Position, 0); }
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return FSize; }

private:
  std::vector<uint8_t> FHead;
  int64_t FSize;
  int64_t FPosition = 0;
};
} // namespace

TEST(WaveReadStructure, DataPastTwoGigabytesCountsEveryFrame) {
  // 8-bit mono, 0xFFFFFFF0 bytes of data present: more frames than 2^31.
  constexpr int64_t kData = 0xFFFFFFF0;
  std::vector<uint8_t> head = TRiffBuilder()
                                  .Chunk("fmt ", PcmFormat(1, 1, 44100, 8))
                                  .Chunk("data", {}, true, kData)
                                  .Finish();
  const auto headSize = static_cast<int64_t>(head.size());
  TWaveFile wave;
  wave.AttachStream(std::make_unique<TSparseStream>(std::move(head), headSize + kData));
  wave.OpenRead();
  EXPECT_EQ(wave.SampleFrames(), kData);
  EXPECT_DOUBLE_EQ(wave.Duration(), kData / 44100.0);
  // The last frame reads as the stream holds it (0xFE: 254 / 127 - 1 = 1);
  // the one after it is past the data.
  ASSERT_TRUE(wave.SeekToFrame(kData - 1));
  float samples[2] = {-1, -1};
  wave.ReadSamples(samples, 2);
  EXPECT_FLOAT_EQ(samples[0], 1.0f);
  EXPECT_EQ(samples[1], 0.0f);
  EXPECT_EQ(wave.DataPosition(), kData);
}
