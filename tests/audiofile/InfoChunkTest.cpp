// The LIST/INFO chunk: its bytes, its parser's tolerance, and a written
// file whose fields libsndfile, ffprobe and our reader all find, with the
// samples unchanged.
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "AudioFileTestSupport.h"
#include "audiofile/InfoChunk.h"
#include "audiofile/WaveFile.h"

namespace {
std::vector<uint8_t> Bytes(const std::string& Text) {
  return {Text.begin(), Text.end()};
}

// Four little-endian bytes.
std::string Le32(uint32_t Value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(Value >> (8 * i) & 0xFF);
  return bytes;
}

const std::vector<TInfoField> kFields = {
    {"ISFT", "Zezavo 0.1.0"},         // 12 characters: a 13-byte field and a pad byte
    {"ICRD", "2025-01-31T12:34:56Z"}, // 20: 21 and a pad byte
    {"ICMT", "Excitation: Log. Sweep, 65536 samples; Repetitions: 4"},
};
} // namespace

TEST(InfoChunk, FieldsAreZeroTerminatedAndPaddedToEvenSizes) {
  const std::vector<uint8_t> chunk = InfoListChunk({{"ISFT", "ab"}, {"ICMT", "abc"}});
  const std::string expected = std::string("LIST") + Le32(4 + 8 + 4 + 8 + 4) + "INFO" + "ISFT" +
                               Le32(3) + std::string("ab\0\0", 4) + "ICMT" + Le32(4) +
                               std::string("abc\0", 4);
  EXPECT_EQ(chunk, Bytes(expected));
  EXPECT_EQ(ParseInfoList(std::span(chunk).subspan(8)),
            (std::vector<TInfoField>{{"ISFT", "ab"}, {"ICMT", "abc"}}));
}

TEST(InfoChunk, ParserKeepsWhatIsThereAndEndsAtWhatIsNot) {
  struct TCase {
    const char* What;
    std::string Body;
    std::vector<TInfoField> Fields;
  };
  const TCase cases[] = {
      {"an odd field without its pad byte at the end",
       "INFOICMT" + Le32(5) + std::string("odd!\0", 5),
       {{"ICMT", "odd!"}}},
      {"a field claiming more than the body",
       "INFOINAM" + Le32(100) + "short",
       {{"INAM", "short"}}},
      {"a text without its zero",
       "INFOINAM" + Le32(3) + "abc" + std::string(1, '\0') + "IART" + Le32(2) + "xy",
       {{"INAM", "abc"}, {"IART", "xy"}}},
      {"a text that ends early",
       "INFOINAM" + Le32(6) + std::string("ab\0cd\0", 6),
       {{"INAM", "ab"}}},
      {"another form type", "adtllabl" + Le32(4) + "abcd", {}},
      {"no form type", "IN", {}},
      {"a header cut short", "INFOISFT" + std::string("\x02\0", 2), {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ParseInfoList(Bytes(c.Body)), c.Fields) << c.What;
}

TEST(InfoChunk, UnusableIdsAndTextsAreRefused) {
  for (const TInfoField& field :
       {TInfoField{"ISF", "x"}, TInfoField{"ISFTX", "x"}, TInfoField{"IS\nT", "x"},
        TInfoField{"ICMT", std::string(1, '\0')}})
    EXPECT_THROW(InfoListChunk({field}), std::invalid_argument) << field.Id;
}

class InfoChunkFile : public ::testing::TestWithParam<int> {
protected:
  TScratchDir Dir;
};

// Mono, and three channels (the extensible form); an odd count of 24-bit
// samples, so that the data chunk's pad byte precedes the list.
TEST_P(InfoChunkFile, OthersReadTheFieldsAndTheSamplesStay) {
  const int channels = GetParam();
  const std::string path = Dir.Path("info.wav");
  std::vector<float> samples;
  for (int i = 0; i < 7 * channels; ++i)
    samples.push_back(static_cast<float>(i % 5) * 0.125f - 0.25f);
  {
    TWaveFile wave;
    wave.SetFileName(path);
    wave.SetChannels(channels);
    wave.SetSampleRate(48000);
    wave.SetBitsPerSample(24);
    wave.SetEncoding(TSampleEncoding::seLinear);
    wave.SetSampleFrames(7);
    wave.SetInfo(kFields);
    wave.OpenWrite();
    wave.WriteSamples(samples.data(), static_cast<TFrame>(samples.size()));
    wave.Close();
  }

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, channels);
  EXPECT_EQ(info.frames, 7);
  const auto text = [&](int Kind) {
    const char* value = sf_get_string(file, Kind);
    return std::string(value ? value : "(none)");
  };
  EXPECT_EQ(text(SF_STR_SOFTWARE), kFields[0].Text);
  EXPECT_EQ(text(SF_STR_DATE), kFields[1].Text);
  EXPECT_EQ(text(SF_STR_COMMENT), kFields[2].Text);
  std::vector<float> read(samples.size());
  EXPECT_EQ(sf_readf_float(file, read.data(), 7), 7);
  sf_close(file);
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(read[i], samples[i], 1.0 / 8388607) << i;

  const std::vector<uint8_t> probed =
      RunCommand("ffprobe -v error -show_entries format_tags=encoder,date,comment -of "
                 "default=noprint_wrappers=1 '" +
                 path + "'");
  const std::string tags(probed.begin(), probed.end());
  EXPECT_THAT(tags, ::testing::HasSubstr("TAG:encoder=" + kFields[0].Text));
  EXPECT_THAT(tags, ::testing::HasSubstr("TAG:date=" + kFields[1].Text));
  EXPECT_THAT(tags, ::testing::HasSubstr("TAG:comment=" + kFields[2].Text));

  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  ASSERT_EQ(wave.Tags().size(), 1u);
  const auto* list = dynamic_cast<const TInfoListTag*>(wave.Tags()[0].get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Fields(), kFields);
  EXPECT_EQ(list->Field("ICMT"), kFields[2].Text);
  EXPECT_EQ(wave.SampleFrames(), 7);
  EXPECT_EQ(ReadAllSamples(wave).size(), samples.size());
}

INSTANTIATE_TEST_SUITE_P(Channels, InfoChunkFile, ::testing::Values(1, 3));

// The fixture's lists: ffmpeg's own and the odd-sized one make-fixtures
// inserts before the data.
TEST(InfoChunk, FixtureListsBecomeTags) {
  TWaveFile wave;
  wave.SetFileName(DataPath("8000-1-pcm16-bext-list.wav"));
  wave.OpenRead();
  std::vector<TInfoField> fields;
  for (const auto& tag : wave.Tags())
    if (const auto* list = dynamic_cast<const TInfoListTag*>(tag.get()))
      fields.insert(fields.end(), list->Fields().begin(), list->Fields().end());
  EXPECT_THAT(fields, ::testing::Contains(TInfoField{"INAM", "Zezavo"}));
  EXPECT_THAT(fields, ::testing::Contains(TInfoField{"ICMT", "odd!"}));
}
