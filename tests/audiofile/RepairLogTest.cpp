// Files with one fault each, built byte by byte: the reader repairs them as
// libsndfile (or, where libsndfile refuses the file, sox) does, reads the
// samples those tools read, and lists each repair once.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileOpener.h"
#include "audiofile/ByteOrder.h"

namespace {
using ::testing::HasSubstr;

// Samples of a 16-bit file as libsndfile's left-justified integers; the
// WAV and AIFF readers scale by 1/32767, the AU reader by 1/32768.
std::vector<int32_t> AsLeftJustified(const std::vector<float>& Samples, double FullScale) {
  std::vector<int32_t> ints;
  for (float sample : Samples)
    ints.push_back(static_cast<int32_t>(std::lround(sample * FullScale)) * 65536);
  return ints;
}

std::vector<uint8_t> Pcm16Le(const std::vector<int>& Values) {
  return Le16(Values);
}

std::vector<uint8_t> FloatLe(const std::vector<float>& Values) {
  std::vector<uint8_t> b(4 * Values.size());
  for (size_t i = 0; i < Values.size(); ++i)
    StoreLE32(b.data() + 4 * i, std::bit_cast<uint32_t>(Values[i]));
  return b;
}

std::vector<uint8_t> Common(int Channels, uint32_t Frames) {
  std::vector<uint8_t> c = Be16({Channels});
  const std::vector<uint8_t> frames = Be32({Frames}), bits = Be16({16});
  c.insert(c.end(), frames.begin(), frames.end());
  c.insert(c.end(), bits.begin(), bits.end());
  uint8_t rate[10];
  DoubleToExtended(8000, rate);
  c.insert(c.end(), rate, rate + 10);
  return c;
}

std::vector<uint8_t> Sound(const std::vector<int>& Samples) {
  std::vector<uint8_t> s = Be32({0, 0});
  const std::vector<uint8_t> data = Be16(Samples);
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

std::vector<uint8_t> AuImage(uint32_t SizeField, const std::vector<int>& Samples,
                             uint32_t Channels = 1) {
  std::vector<uint8_t> b = {'.', 's', 'n', 'd'};
  const std::vector<uint8_t> header = Be32({24, SizeField, 3, 8000, Channels}),
                             data = Be16(Samples);
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

enum class TOracle { Sndfile, Sox };

struct TFaultCase {
  const char* Name;
  const char* Extension;
  std::vector<uint8_t> Image;
  std::vector<const char*> Repairs; // a piece of each line, in order
  TOracle Oracle = TOracle::Sndfile;
  bool Float = false;
};

std::vector<TFaultCase> FaultCases() {
  const std::vector<int> ramp = {1000, -2000, 3000, -4000, 5000, -6000};
  const std::vector<uint8_t> mono = PcmFormat(1, 1, 8000, 16), stereo = PcmFormat(1, 2, 8000, 16);
  std::vector<uint8_t> riffTooSmall =
      TRiffBuilder().Chunk("fmt ", mono).Chunk("data", Pcm16Le(ramp)).Finish();
  StoreLE32(riffTooSmall.data() + 4, 20);
  std::vector<uint8_t> formTooLarge = TRiffBuilder("FORM", "AIFF", true)
                                          .Chunk("COMM", Common(1, 6))
                                          .Chunk("SSND", Sound(ramp))
                                          .Finish();
  StoreBE32(formTooLarge.data() + 4, 9000);
  const std::vector<uint8_t> junk = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
  return {
      {"a sound file",
       ".wav",
       TRiffBuilder().Chunk("fmt ", mono).Chunk("data", Pcm16Le(ramp)).Finish(),
       {}},
      {"RIFF size too small",
       ".wav",
       riffTooSmall,
       {"the RIFF size field says 20 bytes follow it, but 48 do"}},
      {"open data size",
       ".wav",
       TRiffBuilder().Chunk("fmt ", mono).Chunk("data", Pcm16Le(ramp), false, 0xFFFFFFFF).Finish(),
       {"\"data\" chunk's size is left open (0xFFFFFFFF"}},
      {"float without fact",
       ".wav",
       TRiffBuilder()
           .Chunk("fmt ", PcmFormat(3, 1, 8000, 32))
           .Chunk("data", FloatLe({0.25f, -0.5f, 0.75f}))
           .Finish(),
       {"float samples but no \"fact\" chunk"},
       TOracle::Sndfile,
       true},
      // Junk before the data chunk makes sox and libsndfile give up; after
      // it, they read the samples as this reader does.
      {"junk after the data",
       ".wav",
       TRiffBuilder().Chunk("fmt ", mono).Chunk("data", Pcm16Le(ramp)).Raw(junk).Finish(),
       {"bytes 56 to 65 hold no chunk (an unknown id that is no text or whose size runs past the "
        "end of the file): they are skipped to the end of the file."}},
      {"half a frame at the end",
       ".wav",
       TRiffBuilder()
           .Chunk("fmt ", stereo)
           .Chunk("data", Pcm16Le({100, 200, 300, 400, 500}))
           .Finish(),
       {"ends in 2 bytes that make no whole frame of 4"}},
      {"two faults",
       ".wav",
       [&] {
         std::vector<uint8_t> b = TRiffBuilder()
                                      .Chunk("fmt ", PcmFormat(3, 1, 8000, 32))
                                      .Chunk("data", FloatLe({0.5f, 0.125f}))
                                      .Finish();
         StoreLE32(b.data() + 4, 1);
         return b;
       }(),
       {"the RIFF size field says 1 bytes", "no \"fact\" chunk"},
       TOracle::Sndfile,
       true},
      {"FORM size too large",
       ".aif",
       formTooLarge,
       {"the FORM size field says 9000 bytes follow it, but 58 do"}},
      {"COMM counts more frames than SSND holds",
       ".aif",
       TRiffBuilder("FORM", "AIFF", true)
           .Chunk("COMM", Common(1, 10))
           .Chunk("SSND", Sound(ramp))
           .Finish(),
       {"declares 10 frames, but the \"SSND\" chunk holds only 6"}},
      {"AU of open size", ".au", AuImage(0xFFFFFFFF, ramp), {"data size is left open"}},
      {"AU ending mid-frame",
       ".au",
       AuImage(10, {1, 2, 3, 4, 5}, 2),
       {"ends in 2 bytes that make no whole frame of 4"},
       TOracle::Sox},
  };
}
} // namespace

TEST(RepairLog, EachRepairIsListedAndTheSamplesAreTheOraclesOnes) {
  TScratchDir dir;
  for (const TFaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Path(std::string("fault") + c.Extension);
    WriteFileBytes(path, c.Image);
    const std::unique_ptr<TAudioFile> file = OpenAudioFile(path);
    ASSERT_EQ(file->Repairs().size(), c.Repairs.size())
        << ::testing::PrintToString(file->Repairs());
    for (size_t i = 0; i < c.Repairs.size(); ++i)
      EXPECT_THAT(file->Repairs()[i], HasSubstr(c.Repairs[i]));
    const std::vector<float> samples = ReadAllSamples(*file);
    const double fullScale = std::string(c.Extension) == ".au" ? 32768 : 32767;
    if (c.Oracle == TOracle::Sox) {
      EXPECT_EQ(AsLeftJustified(samples, fullScale), ReadWithSox(path));
      continue;
    }
    const TSndfileImage oracle = ReadWithSndfile(path);
    EXPECT_EQ(oracle.Frames, file->SampleFrames());
    if (c.Float) {
      ASSERT_EQ(oracle.Doubles.size(), samples.size());
      for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(oracle.Doubles[i], double(samples[i])) << i;
    } else {
      EXPECT_EQ(AsLeftJustified(samples, fullScale), oracle.Ints);
    }
  }
}

// A second opening of the same object starts the log afresh.
TEST(RepairLog, ReopeningDoesNotRepeatTheRepairs) {
  TScratchDir dir;
  const std::string path = dir.Path("fault.wav");
  std::vector<uint8_t> image = TRiffBuilder()
                                   .Chunk("fmt ", PcmFormat(1, 1, 8000, 16))
                                   .Chunk("data", Pcm16Le({1, 2}))
                                   .Finish();
  StoreLE32(image.data() + 4, 0);
  WriteFileBytes(path, image);
  const std::unique_ptr<TAudioFile> file = OpenAudioFile(path);
  file->Reopen();
  EXPECT_EQ(file->Repairs().size(), 1u);
}
