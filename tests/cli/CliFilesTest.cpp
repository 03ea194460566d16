// "info" and "convert" on the audio-file fixtures. libsndfile says what each
// file holds; our own reader, in this process, says what the command should
// have seen where the two differ by design (the "fact" length of ADPCM, the
// continuous mu-law curve, the MPEG decoder).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "CliTestSupport.h"
#include "audiofile/AudioFileFormats.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
const char* const kFixtures[] = {
    "8000-1-pcm8.wav",
    "8000-2-pcm16.wav",
    "8000-2-pcm24.wav",
    "8000-1-pcm32.wav",
    "8000-2-float32.wav",
    "8000-1-float64.wav",
    "8000-2-pcm24-extensible.wav",
    "8000-1-float32-extensible.wav",
    "8000-1-float64-extensible.wav",
    "8000-4-pcm16-extensible.wav",
    "8000-1-msadpcm-sox.wav",
    "8000-2-msadpcm-ffmpeg.wav",
    "8000-1-imaadpcm-ffmpeg.wav",
    "8000-2-imaadpcm-sox.wav",
    "22050-1-mp3.wav",
    "8000-1-pcm16-bext-list.wav",
    "8000-2-pcm8.aif",
    "8000-2-pcm16.aif",
    "8000-2-pcm24.aif",
    "8000-2-pcm32.aif",
    "8000-2-pcm16.au",
    "8000-2-pcm24.au",
    "8000-2-pcm32.au",
    "8000-1-float32.au",
    "8000-1-float64.au",
    "8000-1-mulaw.au",
};

// What libsndfile's subtype says about the encoding: the name "info" shows,
// and the bits where the subtype fixes them (0 where it does not).
struct TEncoding {
  std::string Name;
  int Bits;
  bool Linear; // linear PCM or float: libsndfile's samples and length are the truth
};
TEncoding EncodingOf(int Format) {
  switch (Format & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
    return {"linear PCM", 8, true};
  case SF_FORMAT_PCM_16:
    return {"linear PCM", 16, true};
  case SF_FORMAT_PCM_24:
    return {"linear PCM", 24, true};
  case SF_FORMAT_PCM_32:
    return {"linear PCM", 32, true};
  case SF_FORMAT_FLOAT:
    return {"IEEE float", 32, true};
  case SF_FORMAT_DOUBLE:
    return {"IEEE float", 64, true};
  case SF_FORMAT_IMA_ADPCM:
    return {"IMA ADPCM", 0, false};
  case SF_FORMAT_MS_ADPCM:
    return {"Microsoft ADPCM", 0, false};
  case SF_FORMAT_ULAW:
    return {"mu-law", 0, false};
  case SF_FORMAT_MPEG_LAYER_III:
    return {"MPEG audio", 0, false};
  }
  return {"?", 0, false};
}

std::string ContainerOf(int Format) {
  switch (Format & SF_FORMAT_TYPEMASK) {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
    return "Waveform Audio";
  case SF_FORMAT_AIFF:
    return "AIFF";
  case SF_FORMAT_AU:
    return "Sun Audio";
  }
  return "?";
}

// The "fmt " chunk's format tag, read from the bytes.
std::string WaveFormatTag(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t fmt = bytes.find("fmt ");
  if (fmt == std::string::npos) return "?";
  const auto lo = static_cast<unsigned char>(bytes[fmt + 8]);
  const auto hi = static_cast<unsigned char>(bytes[fmt + 9]);
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", hi << 8 | lo);
  return text;
}

// "Key: value" lines of "info".
std::map<std::string, std::vector<std::string>> Fields(const std::string& Out) {
  std::map<std::string, std::vector<std::string>> fields;
  for (const std::string& line : Lines(Out)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    fields[line.substr(0, colon)].push_back(value == std::string::npos ? "" : line.substr(value));
  }
  return fields;
}

// The file as our own reader delivers it.
struct TOurs {
  int32_t Channels = 0, Bits = 0;
  TFrame Frames = 0;
  std::vector<float> Samples;
};
TOurs ReadOurs(const std::string& File) {
  TOurs ours;
  const TAudioFileFormat* format = AudioFileFormats().FindByFileName(File);
  if (!format) {
    ADD_FAILURE() << "no reader for " << File;
    return ours;
  }
  const std::unique_ptr<TAudioFile> file = format->FileClass->Create();
  file->SetFileName(File);
  file->OpenRead();
  ours.Channels = file->Channels();
  ours.Bits = file->BitsPerSample();
  ours.Frames = file->SampleFrames();
  ours.Samples.resize(static_cast<std::size_t>(ours.Frames) * ours.Channels);
  file->ReadSamples(ours.Samples.data(), static_cast<TFrame>(ours.Samples.size()));
  file->Close();
  return ours;
}

float MaxDifference(const std::vector<float>& A, const std::vector<float>& B) {
  float most = 0;
  for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
    most = std::max(most, std::fabs(A[i] - B[i]));
  return most;
}
} // namespace

TEST(CliInfo, ShowsWhatTheFileHolds) {
  TScratchFolder folder;
  for (const char* name : kFixtures) {
    const std::string path = Fixture(name);
    const TCliRun run = RunCli({"info", path}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << name << ": " << run.Err;
    auto fields = Fields(run.Out);
    const TSound sound = ReadWithSndfile(path);
    const TEncoding encoding = EncodingOf(sound.Format);
    const TOurs ours = ReadOurs(path);

    EXPECT_EQ(fields["File"], std::vector<std::string>{path});
    EXPECT_EQ(fields["Format"], std::vector<std::string>{ContainerOf(sound.Format)}) << name;
    EXPECT_EQ(fields["Encoding"], std::vector<std::string>{encoding.Name}) << name;
    EXPECT_EQ(fields["Channels"], std::vector<std::string>{std::to_string(sound.Channels)}) << name;
    EXPECT_EQ(fields["Rate"], std::vector<std::string>{std::to_string(sound.SampleRate) + " Hz"})
        << name;
    const int bits = encoding.Bits ? encoding.Bits : ours.Bits;
    EXPECT_EQ(fields["Bits"], std::vector<std::string>{std::to_string(bits)}) << name;
    const int64_t frames = encoding.Linear ? static_cast<int64_t>(sound.Frames()) : ours.Frames;
    EXPECT_EQ(fields["Frames"], std::vector<std::string>{std::to_string(frames)}) << name;
    ASSERT_EQ(fields["Duration"].size(), 1u) << name;
    EXPECT_NEAR(std::stod(fields["Duration"][0]), static_cast<double>(frames) / sound.SampleRate,
                1e-5)
        << name;
    if (ContainerOf(sound.Format) == "Waveform Audio") {
      EXPECT_EQ(fields["Format tag"], std::vector<std::string>{WaveFormatTag(path)}) << name;
    }
  }
}

TEST(CliInfo, ShowsBroadcastTags) {
  TScratchFolder folder;
  const TCliRun run = RunCli({"info", Fixture("8000-1-pcm16-bext-list.wav")}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto tags = Fields(run.Out)["Tag"];
  ASSERT_EQ(tags.size(), 1u) << run.Out;
  EXPECT_THAT(tags[0], ::testing::StartsWith("Bext Chunk: "));
  EXPECT_THAT(tags[0], HasSubstr("Test tone"));
  EXPECT_THAT(tags[0], HasSubstr("ffmpeg"));
}

// A name the format registry does not know is recognised by its content.
TEST(CliInfo, RecognisesFilesByContent) {
  TScratchFolder folder;
  for (const auto& [fixture, copy] :
       {std::pair{"8000-2-pcm16.aif", "tone.aiff"}, std::pair{"8000-2-pcm16.au", "tone.snd"},
        std::pair{"8000-2-pcm16.wav", "tone"}}) {
    fs::copy_file(Fixture(fixture), folder / copy);
    const TCliRun run = RunCli({"info", copy}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << copy << ": " << run.Err;
    const TSound sound = ReadWithSndfile(Fixture(fixture));
    EXPECT_EQ(Fields(run.Out)["Format"], std::vector<std::string>{ContainerOf(sound.Format)});
    EXPECT_EQ(Fields(run.Out)["Frames"], std::vector<std::string>{std::to_string(sound.Frames())});
  }
}

// Without --bits the samples keep their resolution: our reader finds in the
// WAV written exactly what it found in the source, and for linear sources
// libsndfile reads the same samples from both.
TEST(CliConvert, KeepsEveryFileItsSamples) {
  TScratchFolder folder;
  for (const char* name : kFixtures) {
    const std::string path = Fixture(name);
    const TCliRun run = RunCli({"convert", path, "out.wav"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << name << ": " << run.Err;
    EXPECT_EQ(run.Out, "") << name;
    const TSound source = ReadWithSndfile(path);
    const TEncoding encoding = EncodingOf(source.Format);
    const TSound out = ReadWithSndfile(folder / "out.wav");

    EXPECT_EQ(out.Channels, source.Channels) << name;
    EXPECT_EQ(out.SampleRate, source.SampleRate) << name;
    EXPECT_EQ(out.Format & SF_FORMAT_TYPEMASK,
              source.Channels >= 3 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV)
        << name;
    int subtype = SF_FORMAT_PCM_16;
    if (encoding.Name == "IEEE float") subtype = SF_FORMAT_FLOAT;
    if (encoding.Name == "linear PCM")
      subtype = encoding.Bits == 8    ? SF_FORMAT_PCM_U8
                : encoding.Bits == 24 ? SF_FORMAT_PCM_24
                : encoding.Bits == 32 ? SF_FORMAT_PCM_32
                                      : SF_FORMAT_PCM_16;
    EXPECT_EQ(out.Format & SF_FORMAT_SUBMASK, subtype) << name;

    // 32-bit integers and 64-bit floats pass through 32-bit floats; the
    // continuous mu-law curve lies between 16-bit steps. AU reads integers
    // with a full scale of 2^(bits - 1), WAV writes them with one less, so a
    // sample near full scale may move by a step. Our 8-bit WAV samples are
    // centred on 127, libsndfile's on 128, so from a signed 8-bit AIFF the
    // two readings part by a step.
    const int container = source.Format & SF_FORMAT_TYPEMASK;
    const bool integer = encoding.Name == "linear PCM";
    const float step = integer ? std::ldexp(1.0f, 1 - encoding.Bits) : 0.0f;
    float precision = encoding.Bits == 64 || (integer && encoding.Bits == 32) ? 6e-8f : 0.0f;
    if (integer && container == SF_FORMAT_AU) precision = std::max(precision, step);
    const float roundTrip = encoding.Name == "mu-law" ? 0.5f / 32767 : precision;
    const TOurs before = ReadOurs(path), after = ReadOurs((folder / "out.wav").string());
    ASSERT_EQ(after.Samples.size(), before.Samples.size()) << name;
    EXPECT_LE(MaxDifference(after.Samples, before.Samples), roundTrip) << name;
    if (encoding.Linear) {
      ASSERT_EQ(out.Samples.size(), source.Samples.size()) << name;
      const bool signed8 = encoding.Bits == 8 && container != SF_FORMAT_WAV;
      EXPECT_LE(MaxDifference(out.Samples, source.Samples), signed8 ? step : precision) << name;
    }
  }
}

TEST(CliConvert, BitsChooseTheResolution) {
  TScratchFolder folder;
  const std::string path = Fixture("8000-2-pcm24.wav");
  const TSound source = ReadWithSndfile(path);
  // Our WAV full scale is 2^(bits - 1) - 1, libsndfile's 2^(bits - 1):
  // besides the rounding to the written resolution, the readings part by up
  // to a step of the source's.
  struct Case {
    const char* Bits;
    int Subtype;
    float Tolerance;
  };
  for (const Case& c : {Case{"16", SF_FORMAT_PCM_16, 1.5f / 32768}, Case{"24", SF_FORMAT_PCM_24, 0},
                        Case{"32", SF_FORMAT_FLOAT, 1.0f / 8388608}}) {
    const TCliRun run = RunCli({"convert", "--bits", c.Bits, path, "out.wav"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TSound out = ReadWithSndfile(folder / "out.wav");
    EXPECT_EQ(out.Format, SF_FORMAT_WAV | c.Subtype) << c.Bits;
    ASSERT_EQ(out.Samples.size(), source.Samples.size());
    EXPECT_LE(MaxDifference(out.Samples, source.Samples), c.Tolerance * 1.0001f) << c.Bits;
  }
}

TEST(CliConvert, LeavesNothingBehindWhenItCannotWrite) {
  TScratchFolder folder;
  fs::create_directory(folder / "out.wav");
  const TCliRun run = RunCli({"convert", Fixture("8000-2-pcm16.wav"), "out.wav"}, folder.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("out.wav"));
  const TCliRun missing =
      RunCli({"convert", Fixture("8000-2-pcm16.wav"), "nowhere/out.wav"}, folder.Path());
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
}
