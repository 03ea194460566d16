#include "AudioFileTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "audiofile/AudioFile.h"
#include "audiofile/AudioFileError.h"

std::string DataPath(const std::string& Name) {
  const char* root = std::getenv("ZEZAVO_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + Name;
}

std::vector<float> ReadAllSamples(TAudioFile& File, int Piece) {
  std::vector<float> out(static_cast<size_t>(File.SampleFrames()) * File.Channels());
  for (size_t at = 0; at < out.size(); at += static_cast<size_t>(Piece))
    File.ReadSamples(out.data() + at,
                     static_cast<int32_t>(std::min<size_t>(Piece, out.size() - at)));
  return out;
}

std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EAudioFileError& e) {
    return e.what();
  }
  return "opened";
}

TScratchDir::TScratchDir() {
  std::random_device seed;
  FPath = std::filesystem::temp_directory_path() / ("zezavo-audiofile-" + std::to_string(seed()));
  std::filesystem::create_directories(FPath);
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

TSndfileImage ReadWithSndfile(const std::string& FileName) {
  TSndfileImage image;
  SF_INFO info{};
  SNDFILE* file = sf_open(FileName.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "libsndfile cannot open " << FileName << ": " << sf_strerror(nullptr);
    return image;
  }
  image.Channels = info.channels;
  image.SampleRate = info.samplerate;
  image.Format = info.format;
  image.Frames = info.frames;
  const size_t n = static_cast<size_t>(info.frames * info.channels);
  image.Ints.resize(n);
  EXPECT_EQ(sf_readf_int(file, image.Ints.data(), info.frames), info.frames);
  sf_seek(file, 0, SEEK_SET);
  sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
  image.Doubles.resize(n);
  EXPECT_EQ(sf_readf_double(file, image.Doubles.data(), info.frames), info.frames);
  sf_close(file);
  return image;
}

std::vector<uint8_t> RunCommand(const std::string& Command) {
  std::vector<uint8_t> out;
  FILE* pipe = popen(Command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << Command;
    return out;
  }
  uint8_t buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.insert(out.end(), buffer, buffer + got);
  EXPECT_EQ(pclose(pipe), 0) << Command;
  return out;
}

std::vector<int32_t> ReadWithSox(const std::string& FileName) {
  const std::vector<uint8_t> bytes = RunCommand("sox -V1 -D '" + FileName + "' -t s32 -");
  std::vector<int32_t> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  return samples;
}

void ExpectWrittenStereoReadsBack(TAudioFile& File, const std::string& Path, int Bits, bool Float,
                                  double Rate, const std::vector<float>& Samples) {
  const int32_t frames = static_cast<int32_t>(Samples.size() / 2);
  File.SetFileName(Path);
  File.SetChannels(2);
  File.SetSampleRate(Rate);
  File.SetSampleFrames(frames);
  File.OpenWrite();
  File.WriteSamples(Samples.data(), 2 * frames);
  File.Close();
  const TSndfileImage ref = ReadWithSndfile(Path);
  ASSERT_EQ(ref.Frames, frames);
  EXPECT_EQ(ref.SampleRate, static_cast<int>(Rate));
  if (!Float) {
    EXPECT_EQ(ReadWithSox(Path), ref.Ints) << "sox and libsndfile agree";
  }
  const double fs = std::ldexp(1.0, Bits - 1) - 1;
  for (size_t i = 0; i < Samples.size(); ++i) {
    if (Float) {
      ASSERT_EQ(ref.Doubles[i], static_cast<double>(Samples[i])) << i;
    } else {
      const double v = std::clamp(std::nearbyint(Samples[i] * fs), -fs - 1, fs);
      ASSERT_EQ(ref.Ints[i] >> (32 - Bits), static_cast<int64_t>(v)) << i << ": " << Samples[i];
    }
  }
}

std::vector<int16_t> AsInt16(const std::vector<uint8_t>& Bytes) {
  std::vector<int16_t> samples(Bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(Bytes[2 * i] | Bytes[2 * i + 1] << 8);
  return samples;
}

std::vector<uint8_t> ReadFileBytes(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(FileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
}

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v, bool BigEndian = false) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(v >> (BigEndian ? 24 - 8 * i : 8 * i)));
}
} // namespace

TRiffBuilder::TRiffBuilder(const char* Riff, const char* Wave, bool BigEndian_)
    : BigEndian(BigEndian_) {
  Bytes.insert(Bytes.end(), Riff, Riff + 4);
  Put32(Bytes, 0);
  Bytes.insert(Bytes.end(), Wave, Wave + 4);
}

TRiffBuilder& TRiffBuilder::Chunk(const char* Id, const std::vector<uint8_t>& Contents, bool NoPad,
                                  int64_t SizeField) {
  Bytes.insert(Bytes.end(), Id, Id + 4);
  Put32(Bytes, static_cast<uint32_t>(SizeField >= 0 ? SizeField : int64_t(Contents.size())),
        BigEndian);
  Bytes.insert(Bytes.end(), Contents.begin(), Contents.end());
  if (Contents.size() % 2 && !NoPad) Bytes.push_back(0);
  return *this;
}

TRiffBuilder& TRiffBuilder::Raw(const std::vector<uint8_t>& Contents) {
  Bytes.insert(Bytes.end(), Contents.begin(), Contents.end());
  return *this;
}

std::vector<uint8_t> TRiffBuilder::Finish() {
  const uint32_t size = static_cast<uint32_t>(Bytes.size() - 8);
  for (int i = 0; i < 4; ++i)
    Bytes[4 + i] = static_cast<uint8_t>(size >> (BigEndian ? 24 - 8 * i : 8 * i));
  return Bytes;
}

std::vector<uint8_t> PcmFormat(int Tag, int Channels, int Rate, int BitsPerSample, int BlockAlign) {
  if (BlockAlign == 0) BlockAlign = Channels * ((BitsPerSample + 7) / 8);
  std::vector<uint8_t> b = Le16({Tag, Channels});
  Put32(b, static_cast<uint32_t>(Rate));
  Put32(b, static_cast<uint32_t>(Rate * BlockAlign));
  const std::vector<uint8_t> rest = Le16({BlockAlign, BitsPerSample});
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

std::vector<uint8_t> Le16(const std::vector<int>& Values) {
  std::vector<uint8_t> b;
  for (int v : Values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

std::vector<uint8_t> Be16(const std::vector<int>& Values) {
  std::vector<uint8_t> b;
  for (int v : Values) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
  return b;
}

std::vector<uint8_t> Be32(const std::vector<uint32_t>& Values) {
  std::vector<uint8_t> b;
  for (uint32_t v : Values)
    Put32(b, v, true);
  return b;
}
