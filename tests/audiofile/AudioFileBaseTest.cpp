#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileFormats.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/ChunkId.h"
#include "audiofile/WaveFile.h"

namespace {
TEST(ChunkId, LetterCaseBlindComparison) {
  struct TRow {
    const char* A;
    const char* B;
    bool Match;
  };
  const TRow rows[] = {
      {"fmt ", "fmt ", true},  {"fmt ", "FMT ", true},  {"fmt ", "fmt\0", true},
      {"fmt ", "fmt@", true},  {"fmt ", "fmt!", false}, {"data", "DaTa", true},
      {"data", "dat1", false}, {"RIFF", "RIFX", false}, {"LIST", "list", true},
  };
  for (const TRow& r : rows) {
    const TChunkName a{uint8_t(r.A[0]), uint8_t(r.A[1]), uint8_t(r.A[2]), uint8_t(r.A[3])};
    const TChunkName b{uint8_t(r.B[0]), uint8_t(r.B[1]), uint8_t(r.B[2]), uint8_t(r.B[3])};
    EXPECT_EQ(CompareChunkIdentifier(a, b), r.Match) << r.A << " / " << r.B;
    EXPECT_EQ(CompareChunkIdentifier(b, a), r.Match) << r.B << " / " << r.A;
  }
}

TEST(ByteOrder, Reversals) {
  EXPECT_EQ(Flip32(0x11223344u), 0x44332211u);
  EXPECT_EQ(Swap16(0x1122), 0x2211);
  uint8_t ext[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Flip80(ext);
  EXPECT_EQ(ext[0], 9);
  EXPECT_EQ(ext[9], 0);
}

TEST(ByteOrder, ExtendedFloatOfAiffRates) {
  // 44100 Hz as every AIFF writer stores it.
  const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ExtendedToDouble(rate44100), 44100.0);
  for (double v : {8000.0, 44100.0, 48000.0, 96000.0, 1.0, 0.0, -22050.5, 1e-300, 1e300}) {
    uint8_t b[10];
    DoubleToExtended(v, b);
    EXPECT_EQ(ExtendedToDouble(b), v);
  }
  uint8_t b[10];
  DoubleToExtended(44100.0, b);
  EXPECT_TRUE(std::equal(b, b + 10, rate44100));
  const uint8_t huge[10] = {0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isinf(ExtendedToDouble(huge)));
  const uint8_t nan[10] = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
}

TEST(AudioFileFormats, ProcessWideListHoldsTheThreeFormatsInOrder) {
  const TAudioFileFormatsList& list = AudioFileFormats();
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list[0].Extension, "wav");
  EXPECT_EQ(list[0].Description, "Waveform Audio");
  EXPECT_EQ(list[0].FileClass, &TWaveFile::ClassType());
  EXPECT_EQ(list[1].Extension, "aif");
  EXPECT_EQ(list[1].Description, "AIFF");
  EXPECT_EQ(list[1].FileClass, &TAIFFFile::ClassType());
  EXPECT_EQ(list[2].Extension, "au");
  EXPECT_EQ(list[2].Description, "Sun Audio");
  EXPECT_EQ(list[2].FileClass, &TAUFile::ClassType());
  const TAudioFileFormat* found = list.FindByFileName("/tmp/x.y/Response.WAV");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Extension, "wav");
  EXPECT_EQ(list.FindByFileName("/tmp/x.au/noextension"), nullptr);
  auto file = found->FileClass->Create();
  EXPECT_EQ(&file->FileClass(), &TWaveFile::ClassType());
}

// A class deriving from TWaveFile, for the registry's "or derives from" rule.
class TSpecialWave : public TWaveFile {
public:
  static const TAudioFileClass& ClassType() {
    static const TAudioFileClass type{"TSpecialWave", &TWaveFile::ClassType(), nullptr};
    return type;
  }
};

TEST(AudioFileFormats, RegisterLowersAndUnregisterTakesSubclasses) {
  TAudioFileFormatsList list;
  list.RegisterFormat("WAV", "Waveform Audio", TWaveFile::ClassType());
  list.RegisterFormat("aif", "AIFF", TAIFFFile::ClassType());
  list.RegisterFormat("Bwf", "Broadcast", TSpecialWave::ClassType());
  EXPECT_EQ(list[0].Extension, "wav");
  EXPECT_EQ(list[2].Extension, "bwf");
  list.UnregisterFormat(TSpecialWave::ClassType()); // the subclass alone
  ASSERT_EQ(list.Count(), 2u);
  list.RegisterFormat("bwf", "Broadcast", TSpecialWave::ClassType());
  list.UnregisterFormat(TWaveFile::ClassType()); // the class and its subclass
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list[0].Extension, "aif");
}

TEST(AudioFileBase, DurationIsZeroWithoutRateChannelsOrBits) {
  struct TRow {
    int Channels, Bits;
    double Rate;
  };
  for (const TRow& r : {TRow{0, 16, 44100}, TRow{1, 0, 44100}, TRow{2, 16, 0}}) {
    TWaveFile wave;
    wave.SetChannels(r.Channels);
    wave.SetBitsPerSample(r.Bits);
    wave.SetSampleRate(r.Rate);
    EXPECT_EQ(wave.Duration(), 0.0);
  }
  TAUFile au; // rate and channels 0 on a new AU object
  EXPECT_EQ(au.Duration(), 0.0);
  EXPECT_EQ(au.SampleFrames(), 0);
}
} // namespace

// Every code has a text of its own; a fault thrown without details says it.
TEST(AudioFileError, EachCodeHasItsOwnText) {
  std::set<std::string> texts;
  const auto last = static_cast<int>(TAudioFileErrorCode::afNotSaved);
  for (int code = 0; code <= last; ++code) {
    const auto c = static_cast<TAudioFileErrorCode>(code);
    const std::string text = AudioFileErrorText(c);
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
    EXPECT_EQ(EAudioFileError(c).what(), text);
    EXPECT_EQ(EAudioFileError(c).Code(), c);
  }
}
