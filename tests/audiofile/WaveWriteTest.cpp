#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/WaveFile.h"

namespace {
// Values that probe rounding (ties to even), full scale, saturation and sign.
const std::vector<float> kProbe = {0.0f,   0.5f,    -0.5f,  1.0f,  -1.0f,    1.5f,
                                   -1.5f,  1e-6f,   -1e-6f, 0.25f, 0.999f,   -0.999f,
                                   100.0f, -100.0f, 0.1f,   -0.3f, 1.0f / 3, 2.0f / 3};

std::vector<float> Interleaved(int Channels) {
  std::vector<float> v;
  for (size_t i = 0; i < kProbe.size(); ++i)
    for (int c = 0; c < Channels; ++c)
      v.push_back(kProbe[(i + static_cast<size_t>(c)) % kProbe.size()]);
  return v;
}

// The integer a PCM writer must store: round to nearest (ties to even) of
// x * (2^(bits-1) - 1), saturated to the container.
int64_t ExpectedInteger(float x, int Bits) {
  const double fs = std::ldexp(1.0, Bits - 1) - 1;
  const double v = std::nearbyint(static_cast<double>(x) * fs);
  if (Bits == 8) return static_cast<int64_t>(std::clamp(v, -127.0, 128.0));
  return static_cast<int64_t>(std::clamp(v, -fs - 1, fs));
}

struct TWriteCase {
  TSampleEncoding Encoding;
  int Bits;
  int Channels;
};
void PrintTo(const TWriteCase& Value, std::ostream* Out) {
  *Out << static_cast<int>(Value.Encoding) << "/" << Value.Bits << "/" << Value.Channels;
}

class WaveWrite : public ::testing::TestWithParam<TWriteCase> {
protected:
  TScratchDir Dir;
};

TEST_P(WaveWrite, LibsndfileReadsBackWhatWasWritten) {
  const TWriteCase& c = GetParam();
  const std::string path = Dir.Path("out.wav");
  const std::vector<float> samples = Interleaved(c.Channels);
  const int32_t frames = static_cast<int32_t>(samples.size()) / c.Channels;
  {
    TWaveFile wave;
    wave.SetFileName(path);
    wave.SetChannels(c.Channels);
    wave.SetSampleRate(48000.4);
    wave.SetBitsPerSample(c.Bits);
    wave.SetEncoding(c.Encoding);
    wave.SetSampleFrames(frames);
    wave.OpenWrite();
    wave.WriteSamples(samples.data(), 5); // in two calls, to cross a call boundary
    wave.WriteSamples(samples.data() + 5, static_cast<int32_t>(samples.size()) - 5);
    wave.Close();
  }
  const TSndfileImage ref = ReadWithSndfile(path);
  ASSERT_EQ(ref.Channels, c.Channels);
  EXPECT_EQ(ref.SampleRate, 48000);
  ASSERT_EQ(ref.Frames, frames);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (c.Encoding == TSampleEncoding::seFloat) {
      ASSERT_EQ(ref.Doubles[i], static_cast<double>(samples[i])) << i;
    } else {
      // libsndfile reads 8-bit WAV as u - 128; ours stores v + 127.
      const int64_t stored = ExpectedInteger(samples[i], c.Bits);
      const int64_t expected = c.Bits == 8 ? stored + 127 - 128 : stored;
      ASSERT_EQ(ref.Ints[i] >> (32 - c.Bits), expected) << i << ": " << samples[i];
    }
  }

  if (c.Encoding == TSampleEncoding::seLinear) {
    EXPECT_EQ(ReadWithSox(path), ref.Ints) << "sox and libsndfile agree";
  }

  // And our reader reads it back.
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  EXPECT_EQ(wave.Encoding(), c.Encoding);
  EXPECT_EQ(wave.FormatTag(), c.Channels >= 3                          ? 0xFFFE
                              : c.Encoding == TSampleEncoding::seFloat ? 3
                                                                       : 1);
  ASSERT_EQ(wave.SampleFrames(), frames);
  std::vector<float> back(samples.size());
  wave.ReadSamples(back.data(), static_cast<int32_t>(back.size()));
  for (size_t i = 0; i < samples.size(); ++i) {
    const float x = samples[i];
    if (c.Encoding == TSampleEncoding::seFloat)
      ASSERT_EQ(back[i], x);
    else if (std::fabs(x) <= 1.0f)
      ASSERT_NEAR(back[i], x, 0.5 / (std::ldexp(1.0, c.Bits - 1) - 1) + 1e-7) << i;
    else
      ASSERT_EQ(std::signbit(back[i]), std::signbit(x)) << "saturated, not wrapped: " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriterEncoding, WaveWrite,
    ::testing::Values(
        TWriteCase{TSampleEncoding::seLinear, 8, 1}, TWriteCase{TSampleEncoding::seLinear, 16, 1},
        TWriteCase{TSampleEncoding::seLinear, 16, 2}, TWriteCase{TSampleEncoding::seLinear, 24, 1},
        TWriteCase{TSampleEncoding::seLinear, 24, 2}, TWriteCase{TSampleEncoding::seLinear, 32, 2},
        TWriteCase{TSampleEncoding::seFloat, 32, 1}, TWriteCase{TSampleEncoding::seFloat, 64, 2},
        TWriteCase{TSampleEncoding::seLinear, 16, 3}, TWriteCase{TSampleEncoding::seLinear, 24, 6},
        TWriteCase{TSampleEncoding::seFloat, 32, 4}, TWriteCase{TSampleEncoding::seFloat, 64, 3}),
    [](const auto& Info) {
      const TWriteCase& c = Info.param;
      return std::string(c.Encoding == TSampleEncoding::seFloat ? "float" : "pcm") +
             std::to_string(c.Bits) + "_" + std::to_string(c.Channels) + "ch";
    });

std::vector<uint8_t> WriteMono(TScratchDir& Dir, int Bits, TSampleEncoding Encoding,
                               const std::vector<float>& Samples, int32_t Frames = -1) {
  const std::string path = Dir.Path("mono.wav");
  TWaveFile wave;
  wave.SetFileName(path);
  wave.SetSampleRate(44100);
  wave.SetBitsPerSample(Bits);
  wave.SetEncoding(Encoding);
  wave.SetSampleFrames(Frames >= 0 ? Frames : static_cast<int32_t>(Samples.size()));
  wave.OpenWrite();
  wave.WriteSamples(Samples.data(), static_cast<int32_t>(Samples.size()));
  wave.Close();
  return ReadFileBytes(path);
}

TEST(WaveWriteHeader, Mono16BitBytesAsTheTableSays) {
  TScratchDir dir;
  const std::vector<uint8_t> bytes =
      WriteMono(dir, 16, TSampleEncoding::seLinear, {0.5f, -1.0f, 1.5f});
  const std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f',
                                         'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, // PCM, mono
                                         0x44, 0xAC, 0, 0,                       // 44100 Hz
                                         0x88, 0x58, 0x01, 0, // 88200 bytes per second
                                         2, 0, 16, 0,         // block align 2, 16 bits
                                         'd', 'a', 't', 'a', 6, 0, 0, 0, 0x00,
                                         0x40,        // 0.5 * 32767 = 16383.5 rounds to the even
                                                      // 16384
                                         0x01, 0x80,  // -1.0 gives -32767
                                         0xFF, 0x7F}; // 1.5 saturates at 32767
  EXPECT_EQ(bytes, expected); // 44 + 2n bytes, 36 + 2n at offset 4, 2n at offset 40
}

TEST(WaveWriteHeader, BitDepthsAndFloatFields) {
  TScratchDir dir;
  struct TRow {
    int Bits;
    TSampleEncoding Encoding;
    uint16_t Tag, BlockAlign;
    uint32_t BytesPerSecond;
  };
  for (const TRow& r : {TRow{8, TSampleEncoding::seLinear, 1, 1, 44100},
                        TRow{24, TSampleEncoding::seLinear, 1, 3, 132300},
                        TRow{32, TSampleEncoding::seLinear, 1, 4, 176400},
                        TRow{32, TSampleEncoding::seFloat, 3, 4, 176400},
                        TRow{64, TSampleEncoding::seFloat, 3, 8, 352800}}) {
    SCOPED_TRACE(r.Bits);
    const float x = 0.1f;
    const std::vector<uint8_t> b = WriteMono(dir, r.Bits, r.Encoding, {x});
    ASSERT_EQ(b.size(), 44u + r.BlockAlign + r.BlockAlign % 2);
    EXPECT_EQ(b[20] | b[21] << 8, r.Tag);
    EXPECT_EQ(b[32] | b[33] << 8, r.BlockAlign);
    EXPECT_EQ(b[34] | b[35] << 8, r.Bits);
    EXPECT_EQ(uint32_t(b[28] | b[29] << 8 | b[30] << 16), r.BytesPerSecond);
    if (r.Bits == 32 && r.Encoding == TSampleEncoding::seFloat) {
      EXPECT_EQ(std::memcmp(b.data() + 44, &x, 4), 0) << "raw IEEE single";
    }
    if (r.Bits == 64) {
      const double wide = x;
      EXPECT_EQ(std::memcmp(b.data() + 44, &wide, 8), 0) << "IEEE double";
    }
  }
}

TEST(WaveWriteHeader, OddDataGetsAPadByteAndTheRiffSizeCountsIt) {
  TScratchDir dir;
  const std::vector<uint8_t> b = WriteMono(dir, 24, TSampleEncoding::seLinear, {0.25f});
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(b[40], 3); // the data size stays odd
  EXPECT_EQ(b[4], 40); // RIFF size: 48 - 8
  EXPECT_EQ(b[47], 0);
}

TEST(WaveWriteHeader, FewerFramesThanAnnouncedStillMakeAConsistentFile) {
  TScratchDir dir;
  const std::vector<uint8_t> b = WriteMono(dir, 16, TSampleEncoding::seLinear, {0.5f, 0.5f}, 10);
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(b[40], 4);
  EXPECT_EQ(b[4], 40);
  EXPECT_EQ(ReadWithSndfile(dir.Path("mono.wav")).Frames, 2);
}

TEST(WaveWriteHeader, ThreeChannelsUseTheStandardExtensibleForm) {
  TScratchDir dir;
  const std::string path = dir.Path("three.wav");
  TWaveFile wave;
  wave.SetFileName(path);
  wave.SetEncoding(TSampleEncoding::seFloat); // before the channel count: the form follows later
  wave.SetChannels(3);
  wave.SetBitsPerSample(32);
  wave.SetSampleRate(8000);
  wave.SetSampleFrames(1);
  wave.OpenWrite();
  const float frame[3] = {0.1f, 0.2f, 0.3f};
  wave.WriteSamples(frame, 3);
  wave.Close();
  const std::vector<uint8_t> b = ReadFileBytes(path);
  ASSERT_EQ(b.size(), 68u + 12);
  const std::vector<uint8_t> format(b.begin() + 12, b.begin() + 60);
  const std::vector<uint8_t> expected = {
      'f', 'm', 't', ' ', 40, 0, 0, 0, 0xFE, 0xFF, 3, 0, 0x40, 0x1F, 0, 0, 0x00, 0x77, 1, 0, 12, 0,
      32, 0,        // block align, container
                    // bits
      22, 0, 32, 0, // extension size, valid bits
      7, 0, 0, 0,   // front left, right, centre
      3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}; // IEEE float GUID
  EXPECT_EQ(format, expected);
  EXPECT_EQ(std::string(b.begin() + 60, b.begin() + 64), "data");
  EXPECT_EQ(ReadWithSndfile(path).Format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
}

TEST(WaveWriteEncoding, SetterMapsByChannelCount) {
  struct TRow {
    TSampleEncoding Encoding;
    int Channels;
    int Tag; // -1: the setter fails
  };
  const TRow rows[] = {
      {TSampleEncoding::seLinear, 1, 1},      {TSampleEncoding::seFloat, 2, 3},
      {TSampleEncoding::seMP3, 1, 0x55},      {TSampleEncoding::seMSADPCM, 2, 2},
      {TSampleEncoding::seIMAADPCM, 1, 0x11}, {TSampleEncoding::seADPCM, 2, -1},
      {TSampleEncoding::seADPCM, 3, 0xFFFE},  {TSampleEncoding::seLinear, 4, 0xFFFE},
      {TSampleEncoding::seMuLaw, 1, -1},      {TSampleEncoding::seALaw, 3, -1},
      {TSampleEncoding::seReserved, 1, -1},   {TSampleEncoding::seOther, 2, -1},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Encoding) * 10 + r.Channels);
    TWaveFile wave;
    wave.SetChannels(r.Channels);
    if (r.Tag < 0) {
      EXPECT_EQ(ErrorOf([&] { wave.SetEncoding(r.Encoding); }), "Invalid Encoding for WAV-Files!");
      continue;
    }
    wave.SetEncoding(r.Encoding);
    EXPECT_EQ(wave.FormatTag(), r.Tag);
    EXPECT_EQ(wave.Encoding(),
              r.Encoding == TSampleEncoding::seADPCM ? TSampleEncoding::seMSADPCM : r.Encoding);
  }
}

TEST(WaveWriteEncoding, WriterRefusesWhatItCannotEncode) {
  TScratchDir dir;
  struct TRow {
    TSampleEncoding Encoding;
    int Bits, Channels;
    double Rate;
    const char* Message;
  };
  const TRow rows[] = {
      {TSampleEncoding::seMSADPCM, 4, 1, 8000,
       "Writing 0x0002-encoded WAV files is not supported: choose linear PCM or float."},
      {TSampleEncoding::seMP3, 16, 1, 8000,
       "Writing 0x0055-encoded WAV files is not supported: choose linear PCM or float."},
      {TSampleEncoding::seFloat, 16, 1, 8000,
       "Cannot write 16-bit float (32 or 64 bits) WAV files."},
      {TSampleEncoding::seLinear, 40, 1, 8000, "Cannot write 40-bit PCM (1 to 32 bits) WAV files."},
      {TSampleEncoding::seLinear, 16, 0, 8000, "Cannot write a WAV file with 0 channels."},
      {TSampleEncoding::seLinear, 16, 1, 0, "Cannot write a WAV file with a sample rate of 0."},
      {TSampleEncoding::seLinear, 16, 1, 1e300,
       "Cannot write a WAV file with a sample rate of 1e+300 Hz: its header holds whole rates "
       "from 1 to 4294967295 Hz."},
      {TSampleEncoding::seFloat, 32, 1, 4294967296.0,
       "Cannot write a WAV file with a sample rate of 4294967296 Hz: its header holds whole rates "
       "from 1 to 4294967295 Hz."},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Message);
    TWaveFile wave;
    wave.SetFileName(dir.Path("refused.wav"));
    wave.SetChannels(r.Channels);
    wave.SetBitsPerSample(r.Bits);
    wave.SetSampleRate(r.Rate);
    wave.SetEncoding(r.Encoding);
    EXPECT_EQ(ErrorOf([&] { wave.OpenWrite(); }), r.Message);
    EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
  }
}

TEST(WaveWriteHeader, FrameCountsPastTheSizeFieldAreRefusedWithoutOverflow) {
  // 2^32 mono 16-bit frames need 8 GiB; the larger counts would overflow the
  // byte count if it were formed first. Nothing is written.
  for (const TFrame frames : {TFrame{1} << 32, TFrame{1} << 62, INT64_MAX}) {
    SCOPED_TRACE(frames);
    TWaveFile wave;
    wave.AttachStream(std::make_unique<TMemoryStream>());
    wave.SetEncoding(TSampleEncoding::seLinear);
    wave.SetSampleFrames(frames);
    EXPECT_EQ(wave.SampleFrames(), frames);
    EXPECT_EQ(ErrorOf([&] { wave.OpenWrite(); }),
              "Too many sample frames for one WAV file (at most 4 GiB of data).");
    EXPECT_EQ(wave.State(), TAudioFileState::fsClosed);
  }
}

TEST(WaveWriteEncoding, UncreatableFileNamesTheFile) {
  TWaveFile wave;
  wave.SetFileName("/nonexistent/dir/out.wav");
  wave.SetEncoding(TSampleEncoding::seLinear);
  EXPECT_THROW(wave.OpenWrite(), EAudioFileError);
}

TEST(WaveWriteEncoding, NanBecomesSilence) {
  TScratchDir dir;
  const std::vector<uint8_t> b =
      WriteMono(dir, 16, TSampleEncoding::seLinear, {std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(b[44], 0);
  EXPECT_EQ(b[45], 0);
}

TEST(WaveWriteDefaults, NewObject) {
  TWaveFile wave;
  EXPECT_EQ(wave.FormatTag(), 0);
  EXPECT_EQ(wave.Channels(), 1);
  EXPECT_EQ(wave.SampleRate(), 44100);
  EXPECT_EQ(wave.BitsPerSample(), 16);
  EXPECT_EQ(wave.BlockAlign(), 2);
  EXPECT_EQ(wave.SampleFrames(), 0);
  EXPECT_FALSE(wave.FormatValid());
  EXPECT_EQ(wave.Encoding(), TSampleEncoding::seOther);
  EXPECT_EQ(wave.DataPosition(), -1);
}
} // namespace

namespace {
// The window keeps one result writer across measurements: each save sets
// the frame count, opens, writes and closes the same file name again.
TEST(WaveWriteReuse, OneWriterSavesSeveralResults) {
  TScratchDir dir;
  const std::string path = dir.Path("result.wav");
  TWaveFile result;
  result.SetFileName(path);
  result.SetChannels(1);
  result.SetSampleRate(48000);
  result.SetBitsPerSample(24);
  result.SetEncoding(TSampleEncoding::seLinear);
  for (int32_t frames : {5, 2, 7}) {
    const std::vector<float> response(static_cast<size_t>(frames),
                                      0.25f * static_cast<float>(frames) / 7);
    result.SetSampleFrames(frames);
    result.OpenWrite();
    result.WriteSamples(response.data(), frames);
    result.Close();
    const TSndfileImage ref = ReadWithSndfile(path);
    ASSERT_EQ(ref.Frames, frames);
    EXPECT_EQ(ref.Format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    EXPECT_EQ(ref.Ints[0] >> 8, ExpectedInteger(response[0], 24));
  }
}
} // namespace
