// The readers at the edges of their headers: sizes past 2 GiB up to the
// 32-bit limit, RF64 beyond it, files a 32-bit size cannot describe, channel
// counts no buffer should be sized by, garbage searched through quickly,
// and depths that need the extensible form. libsndfile (and sox) are the
// oracles where they read the file.
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AIFFFile.h"
#include "audiofile/AUFile.h"
#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"
#include "audiofile/Stream.h"
#include "audiofile/WaveFile.h"

using ::testing::HasSubstr;

namespace {
constexpr int64_t kGiB = int64_t{1} << 30;

std::vector<uint8_t> operator+(std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
std::vector<uint8_t> Text(const char* Id) {
  return {Id, Id + std::strlen(Id)};
}
std::vector<uint8_t> LE(uint64_t Value, int Bytes) {
  std::vector<uint8_t> b;
  for (int i = 0; i < Bytes; ++i)
    b.push_back(static_cast<uint8_t>(Value >> (8 * i)));
  return b;
}
std::vector<uint8_t> BE(uint64_t Value, int Bytes) {
  std::vector<uint8_t> b;
  for (int i = Bytes - 1; i >= 0; --i)
    b.push_back(static_cast<uint8_t>(Value >> (8 * i)));
  return b;
}
// "fmt " of 16-bit PCM, two channels, 44100 Hz.
std::vector<uint8_t> StereoFormat() {
  return Text("fmt ") + LE(16, 4) + LE(1, 2) + LE(2, 2) + LE(44100, 4) + LE(176400, 4) + LE(4, 2) +
         LE(16, 2);
}

enum class TKind { kWave, kRf64, kAiff, kAu };

// The header of a 16-bit stereo file of Data bytes of samples, with the
// 32-bit size fields as a writer puts them (saturated when Saturate).
std::vector<uint8_t> Header(TKind Kind, int64_t Data, bool Saturate) {
  const auto size32 = [&](int64_t v) { return Saturate ? uint64_t{UINT32_MAX} : uint64_t(v); };
  switch (Kind) {
  case TKind::kWave:
    return Text("RIFF") + LE(size32(36 + Data), 4) + Text("WAVE") + StereoFormat() + Text("data") +
           LE(size32(Data), 4);
  case TKind::kRf64:
    return Text("RF64") + LE(UINT32_MAX, 4) + Text("WAVE") + Text("ds64") + LE(28, 4) +
           LE(uint64_t(72 + Data), 8) + LE(uint64_t(Data), 8) + LE(uint64_t(Data / 4), 8) +
           LE(0, 4) + StereoFormat() + Text("data") + LE(UINT32_MAX, 4);
  case TKind::kAiff: {
    std::vector<uint8_t> rate(10);
    uint8_t extended[10];
    DoubleToExtended(44100, extended);
    rate.assign(extended, extended + 10);
    return Text("FORM") + BE(size32(46 + Data), 4) + Text("AIFFCOMM") + BE(18, 4) + BE(2, 2) +
           BE(size32(Data / 4), 4) + BE(16, 2) + rate + Text("SSND") + BE(size32(8 + Data), 4) +
           BE(0, 4) + BE(0, 4);
  }
  case TKind::kAu:
    return Text(".snd") + BE(24, 4) + BE(size32(Data), 4) + BE(3, 4) + BE(44100, 4) + BE(2, 4);
  }
  return {};
}

// Header, then Data bytes of which only the last frame is stored (the file
// system keeps the rest as a hole): 1000 and -2000 in the file's byte order.
void WriteSparse(const std::string& Path, TKind Kind, int64_t Data, bool Saturate) {
  const std::vector<uint8_t> header = Header(Kind, Data, Saturate);
  const bool big = Kind == TKind::kAiff || Kind == TKind::kAu;
  const std::vector<uint8_t> last =
      big ? BE(1000, 2) + BE(uint16_t(-2000), 2) : LE(1000, 2) + LE(uint16_t(-2000), 2);
  const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const auto end = static_cast<off_t>(header.size()) + static_cast<off_t>(Data);
  EXPECT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
  EXPECT_EQ(::pwrite(fd, last.data(), last.size(), end - 4), 4);
  ::close(fd);
}

std::unique_ptr<TAudioFile> Reader(TKind Kind) {
  if (Kind == TKind::kAiff) return std::make_unique<TAIFFFile>();
  if (Kind == TKind::kAu) return std::make_unique<TAUFile>();
  return std::make_unique<TWaveFile>();
}
} // namespace

// Sizes past 2^31 bytes are read whole: every frame counts and the last
// one reads as stored, as libsndfile reads it. RF64 carries a 64-bit size
// past 4 GiB; a 32-bit header whose size is saturated while more data
// follows cannot say where the data ends and is refused.
TEST(FileLimits, LargeFilesReadWholeOrAreRefusedClearly) {
  TScratchDir dir;
  struct Case {
    const char* Name;
    TKind Kind;
    int64_t Data;
    bool Saturate;
    const char* Refusal; // null: read
  };
  const Case cases[] = {
      {"3gib.wav", TKind::kWave, 3 * kGiB, false, nullptr},
      {"3gib.aif", TKind::kAiff, 3 * kGiB, false, nullptr},
      {"3gib.au", TKind::kAu, 3 * kGiB, false, nullptr},
      {"4gib.wav", TKind::kWave, 4 * kGiB - 64, false, nullptr},
      {"5gib-rf64.wav", TKind::kRf64, 5 * kGiB, false, nullptr},
      {"5gib.wav", TKind::kWave, 5 * kGiB, true, "more sample data than its 32-bit size field"},
      {"5gib.aif", TKind::kAiff, 5 * kGiB, true, "more sample data than its 32-bit size field"},
      {"5gib.au", TKind::kAu, 5 * kGiB, true, "more sample data than its 32-bit size field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Path(c.Name);
    WriteSparse(path, c.Kind, c.Data, c.Saturate);
    std::unique_ptr<TAudioFile> file = Reader(c.Kind);
    file->SetFileName(path);
    if (c.Refusal) {
      EXPECT_THAT(ErrorOf([&] { file->OpenRead(); }), HasSubstr(c.Refusal));
      ::unlink(path.c_str());
      continue;
    }
    file->OpenRead();
    const TFrame frames = c.Data / 4;
    EXPECT_EQ(file->SampleFrames(), frames);
    ASSERT_TRUE(file->SeekToFrame(frames - 1));
    float last[4] = {9, 9, 9, 9};
    file->ReadSamples(last, 4); // the frame after the last is past the data
    const double scale = c.Kind == TKind::kAu ? 32768 : 32767;
    EXPECT_FLOAT_EQ(last[0], static_cast<float>(1000 / scale));
    EXPECT_FLOAT_EQ(last[1], static_cast<float>(-2000 / scale));
    EXPECT_EQ(last[2], 0.0f);
    file->Close();

    if (c.Kind == TKind::kAu) {
      // libsndfile takes an AU size for signed; sox reads it as it is.
      const std::vector<uint8_t> count = RunCommand("soxi -V1 -s '" + path + "'");
      EXPECT_EQ(std::string(count.begin(), count.end()), std::to_string(frames) + "\n");
      const std::vector<int16_t> frame = AsInt16(RunCommand(
          "sox -V1 '" + path + "' -t s16 -L - trim " + std::to_string(frames - 1) + "s"));
      EXPECT_THAT(frame, ::testing::ElementsAre(1000, -2000));
    } else {
      SF_INFO info{};
      SNDFILE* oracle = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_NE(oracle, nullptr) << sf_strerror(nullptr);
      EXPECT_EQ(info.frames, frames);
      short frame[2] = {};
      EXPECT_EQ(sf_seek(oracle, frames - 1, SEEK_SET), frames - 1);
      EXPECT_EQ(sf_readf_short(oracle, frame, 1), 1);
      EXPECT_EQ(frame[0], 1000);
      EXPECT_EQ(frame[1], -2000);
      sf_close(oracle);
    }
    ::unlink(path.c_str());
  }
}

// A header's channel count is judged before anything is sized by it: the
// host's 1024 are read, more are refused with the count.
TEST(FileLimits, ChannelCountsBeyondTheHostsAreRefused) {
  struct Case {
    TKind Kind;
    uint32_t Channels;
    const char* Expected; // "opened" or a part of the message
  };
  const Case cases[] = {
      {TKind::kWave, 1024, "opened"},
      {TKind::kWave, 1025, "declares 1025 channels (at most 1024 are read)"},
      {TKind::kWave, 65535, "declares 65535 channels (at most 1024 are read)"},
      {TKind::kAiff, 1025, "declares 1025 channels (at most 1024 are read)"},
      {TKind::kAu, 1024, "opened"},
      {TKind::kAu, 65535, "declares 65535 channels (at most 1024 are read)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Header(c.Kind, 0, false);
    if (c.Kind == TKind::kWave) {
      StoreLE16(bytes.data() + 22, c.Channels);
      StoreLE16(bytes.data() + 32, 2 * c.Channels); // block align
    } else if (c.Kind == TKind::kAiff) {
      StoreBE16(bytes.data() + 20, c.Channels);
    } else {
      StoreBE32(bytes.data() + 20, c.Channels);
    }
    bytes.resize(bytes.size() + 16);
    std::unique_ptr<TAudioFile> file = Reader(c.Kind);
    file->AttachStream(std::make_unique<TMemoryStream>(std::move(bytes)));
    EXPECT_THAT(ErrorOf([&] { file->OpenRead(); }), HasSubstr(c.Expected)) << c.Channels;
  }
}

namespace {
// A stream in memory that counts its reads and the bytes they copy.
class TCountingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  size_t Read(void* Buffer, size_t Count) override {
    ++Reads;
    const size_t got = TMemoryStream::Read(Buffer, Count);
    Bytes += static_cast<int64_t>(got);
    return got;
  }
  int64_t Reads = 0;
  int64_t Bytes = 0;
};
} // namespace

// 20 MB of 0xFF between the format and the data: the chunk search finds the
// data through a read buffer, a read per block rather than per byte.
TEST(FileLimits, GarbageBetweenChunksIsSearchedThroughABuffer) {
  constexpr std::size_t kGarbage = 20 << 20;
  std::vector<uint8_t> bytes = Text("RIFF") + LE(0, 4) + Text("WAVE") + StereoFormat();
  bytes.resize(bytes.size() + kGarbage, 0xFF);
  bytes =
      bytes + Text("data") + LE(8, 4) + LE(1000, 2) + LE(uint16_t(-2000), 2) + LE(7, 2) + LE(8, 2);
  StoreLE32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
  auto stream = std::make_unique<TCountingStream>(std::move(bytes));
  TCountingStream& counting = *stream;
  TWaveFile wave;
  wave.AttachStream(std::move(stream));
  wave.OpenRead();
  EXPECT_EQ(wave.SampleFrames(), 2);
  EXPECT_LT(counting.Reads, 1000); // 20 MB in blocks of 64 KiB: about 320
  float samples[4] = {};
  wave.ReadSamples(samples, 4);
  EXPECT_FLOAT_EQ(samples[0], 1000.0f / 32767);
  EXPECT_FLOAT_EQ(samples[3], 8.0f / 32767);
}

// Junk between chunks in 16-byte units, each 8 bytes that are no chunk id
// followed by an empty unknown chunk: every unit sends the loop searching
// again. Each byte is read once, so the bytes read stay near the file's
// size however many units there are (one 64 KiB block per unit would be
// 4096 times the size).
TEST(FileLimits, JunkChunksAreReadInLinearTime) {
  const std::vector<uint8_t> unit = std::vector<uint8_t>(8, 0x01) + Text("abcd") + LE(0, 4);
  const struct {
    TKind Kind;
    std::size_t HeaderEnd; // where the format chunk ends and the junk goes
    int64_t Megabytes;
  } cases[] = {
      {TKind::kWave, 36, 1}, {TKind::kWave, 36, 8}, {TKind::kAiff, 38, 1}, {TKind::kAiff, 38, 8}};
  for (const auto& c : cases) {
    const bool big = c.Kind == TKind::kAiff;
    const std::vector<uint8_t> header = Header(c.Kind, 8, false);
    std::vector<uint8_t> bytes(header.begin(), header.begin() + std::ptrdiff_t(c.HeaderEnd));
    for (int64_t i = 0; i < (c.Megabytes << 20) / 16; ++i)
      bytes.insert(bytes.end(), unit.begin(), unit.end());
    bytes.insert(bytes.end(), header.begin() + std::ptrdiff_t(c.HeaderEnd), header.end());
    bytes = bytes + (big ? BE(1000, 2) + BE(uint16_t(-2000), 2) + BE(7, 2) + BE(8, 2)
                         : LE(1000, 2) + LE(uint16_t(-2000), 2) + LE(7, 2) + LE(8, 2));
    const auto formSize = static_cast<uint32_t>(bytes.size() - 8);
    if (big)
      StoreBE32(bytes.data() + 4, formSize);
    else
      StoreLE32(bytes.data() + 4, formSize);
    const auto size = static_cast<int64_t>(bytes.size());

    auto stream = std::make_unique<TCountingStream>(std::move(bytes));
    TCountingStream& counting = *stream;
    std::unique_ptr<TAudioFile> file = Reader(c.Kind);
    file->AttachStream(std::move(stream));
    file->OpenRead();
    EXPECT_EQ(file->SampleFrames(), 2) << c.Megabytes;
    EXPECT_LE(counting.Bytes, size + (256 << 10))
        << c.Megabytes << " MB, " << counting.Reads << " reads";
    float samples[4] = {};
    file->ReadSamples(samples, 4);
    EXPECT_FLOAT_EQ(samples[0], 1000.0f / 32767) << c.Megabytes;
    EXPECT_FLOAT_EQ(samples[3], 8.0f / 32767) << c.Megabytes;
  }
}

// 12 and 20 bits are written in the extensible form with 16- and 24-bit
// containers, rounded to the narrow width with the low bits 0; libsndfile
// and ffmpeg read the samples back (sox 14.4 refuses "padded samples" in
// either form, plain or extensible).
TEST(FileLimits, NarrowDepthsUseTheExtensibleForm) {
  TScratchDir dir;
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.123456f, 1.5f, -0.0001f};
  for (const int bits : {12, 20}) {
    SCOPED_TRACE(bits);
    const std::string path = dir.Path(std::to_string(bits) + ".wav");
    TWaveFile wave;
    wave.SetFileName(path);
    wave.SetChannels(2);
    wave.SetSampleRate(48000);
    wave.SetBitsPerSample(bits);
    wave.SetEncoding(TSampleEncoding::seLinear);
    wave.SetSampleFrames(Length(samples) / 2);
    wave.OpenWrite();
    wave.WriteSamples(samples.data(), Length(samples));
    wave.Close();

    const std::vector<uint8_t> b = ReadFileBytes(path);
    ASSERT_GE(b.size(), 68u);
    const int container = bits == 12 ? 16 : 24;
    EXPECT_EQ(LoadLE16(b.data() + 20), 0xFFFE);    // extensible
    EXPECT_EQ(LoadLE16(b.data() + 34), container); // container bits
    EXPECT_EQ(LoadLE16(b.data() + 38), bits);      // valid bits
    EXPECT_EQ(LoadLE16(b.data() + 44), 1);         // PCM sub-format

    const TSndfileImage ref = ReadWithSndfile(path);
    EXPECT_EQ(ref.Format, SF_FORMAT_WAVEX | (bits == 12 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24));
    ASSERT_EQ(ref.Ints.size(), samples.size());
    const std::vector<uint8_t> decoded = RunCommand("ffmpeg -v error -i '" + path + "' -f s32le -");
    ASSERT_EQ(decoded.size(), 4 * samples.size());
    const double fs = std::ldexp(1.0, bits - 1) - 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // round-to-nearest-even of x * (2^(bits-1) - 1), saturated, at the
      // top of 32 bits.
      const double v = std::clamp(std::nearbyint(samples[i] * fs), -fs - 1, fs);
      const auto expected =
          static_cast<int32_t>(static_cast<int64_t>(v) * (int64_t{1} << (32 - bits)));
      EXPECT_EQ(ref.Ints[i], expected) << i;
      EXPECT_EQ(static_cast<int32_t>(LoadLE32(decoded.data() + 4 * i)), expected) << i;
    }
  }
}

// RF64 as ffmpeg writes it (a "ds64" chunk, a LIST chunk before the data):
// the samples libsndfile reads.
TEST(FileLimits, Rf64FromFfmpegReadsAsLibsndfileReadsIt) {
  TScratchDir dir;
  const std::string path = dir.Path("ffmpeg-rf64.wav");
  RunCommand("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=8000:duration=0.05' "
             "-ac 2 -c:a pcm_s16le -rf64 always '" +
             path + "'");
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
  const TSndfileImage ref = ReadWithSndfile(path);
  TWaveFile wave;
  wave.SetFileName(path);
  wave.OpenRead();
  EXPECT_EQ(wave.SampleFrames(), ref.Frames);
  EXPECT_EQ(wave.Channels(), 2);
  const std::vector<float> samples = ReadAllSamples(wave);
  ASSERT_EQ(samples.size(), ref.Ints.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(std::lround(samples[i] * 32767.0), ref.Ints[i] >> 16) << i;
}
