// The finish step with harmonics, on a recording of the core chain (a sweep
// through a memoryless polynomial): the result does not change with them,
// the harmonic files are the separation of the whole circular
// deconvolution scaled by the result's one factor, in float whatever the
// result's format, and a set that cannot be written whole is not left
// beside the result.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "analysis/DistortionChain.h"
#include "analysis/HarmonicSeparation.h"
#include "measurement/FinishStep.h"
#include "measurement/HarmonicFiles.h"
#include "support/SndfileOracle.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
constexpr double kRate = 44100.0;
const TChainDevice kDevice{0.5, {0.1, 0.05, 0.0, 0.2}, {}};

fs::path Folder(const std::string& Name) {
  const fs::path dir =
      fs::temp_directory_path() / ("zezavo-finish-harmonics-" + std::to_string(getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The chain's recording handed to a finish step as the engine hands it.
struct TFinishRig {
  TChainResult Chain;
  TTimeDomain Recording, IRTime;
  TRecordingView View;
  TFinishStep Finish{IRTime, View};
  TFinishOptions& Options = Finish.Options();
  explicit TFinishRig(bool Sync = true, TFrame Size = 32768)
      : Chain(RunChain(kRate, Sync, Size, kDevice)) {
    Recording.Channels().Add();
    IRTime.Channels().Add();
    Recording.SetMaximumTime(static_cast<TFrame>(Chain.Recording.size()));
    std::copy(Chain.Recording.begin(), Chain.Recording.end(),
              Recording.Channels().Items(0).ChannelData.begin());
    Options.ExcitationType = Sync ? TExcitationType::etSyncSweep : TExcitationType::etLogSweep;
  }
  // Deconvolves and saves as FileName with Harmonics; the error the save
  // threw, if any.
  std::string Run(const fs::path& FileName, int32_t Harmonics, int32_t Bits = 32) {
    Options.Harmonics = Harmonics;
    Options.Result = TResultTarget{FileName.string(), kRate, Bits, Bits == 32};
    const TFinishInput input{Chain.Excitation, Recording, 50, true};
    Finish.Deconvolve(input);
    try {
      Finish.SaveResult(input);
    } catch (const std::exception& error) {
      return error.what();
    }
    return {};
  }
};
} // namespace

// The result's samples are the same bits with and without harmonics; the
// harmonic files hold the separation of the chain's own circular
// deconvolution times the result's normalisation factor, laid out as the
// reader expects, at the result's resolution.
TEST(FinishStepHarmonics, ResultUnchangedAndHarmonicsScaledByItsFactor) {
  const fs::path dir = Folder("scaled");
  TFinishRig rig;
  ASSERT_EQ(rig.Run(dir / "plain.wav", 0), "");
  EXPECT_EQ(rig.Finish.Harmonics(), nullptr);
  ASSERT_EQ(rig.Run(dir / "with.wav", 5), "");
  ASSERT_NE(rig.Finish.Harmonics(), nullptr);
  const TSndfileRead plain = ReadWithSndfile(dir / "plain.wav");
  const TSndfileRead with = ReadWithSndfile(dir / "with.wav");
  ASSERT_FALSE(plain.Samples.empty());
  ASSERT_EQ(plain.Samples.size(), with.Samples.size());
  EXPECT_EQ(std::memcmp(plain.Samples.data(), with.Samples.data(), plain.Samples.size() * 4), 0);
  EXPECT_FALSE(fs::exists(dir / "plain-h2.wav"));
  EXPECT_FALSE(fs::exists(dir / "with-h6.wav"));

  const THarmonicResponses expected =
      SeparateHarmonics(rig.Chain.Circular, rig.Chain.Sweep, 5, rig.Chain.LinearLength);
  float peak = 0.0f;
  for (TFrame i = 0; i < rig.Chain.LinearLength; ++i)
    peak = std::max(peak, std::fabs(rig.Chain.Circular[static_cast<std::size_t>(i)]));
  const double factor = std::pow(10.0, -0.1 / 20.0) / peak;
  for (int k = 2; k <= 5; ++k) {
    const TSndfileRead file = ReadWithSndfile(dir / HarmonicFileName("with.wav", k));
    const std::vector<float> wrapped = WrappedSamples(expected.Response(k));
    ASSERT_EQ(file.Samples.size(), wrapped.size()) << k;
    EXPECT_EQ(file.Info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << k;
    EXPECT_EQ(file.Info.samplerate, 44100) << k;
    float loudest = 0.0f;
    for (float v : wrapped)
      loudest = std::max(loudest, std::fabs(v));
    for (std::size_t i = 0; i < wrapped.size(); ++i)
      ASSERT_NEAR(file.Samples[i], wrapped[i] * factor, 1e-5 * loudest * factor) << k << " " << i;
    // What the window is handed is what the file holds.
    const std::vector<float> kept = WrappedSamples(rig.Finish.Harmonics()->Response(k));
    ASSERT_EQ(kept, file.Samples) << k;
  }

  // Beside a 16- or 24-bit result the harmonic files are float all the
  // same, and hold the same samples; beside an AIFF result, float WAV.
  for (const auto& [name, bits] :
       {std::pair{"pcm16.wav", 16}, std::pair{"pcm24.wav", 24}, std::pair{"pcm16.aif", 16}}) {
    ASSERT_EQ(rig.Run(dir / name, 5, bits), "") << name;
    EXPECT_EQ(ReadWithSndfile(dir / name).Info.format & SF_FORMAT_SUBMASK,
              bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24)
        << name;
    for (int k = 2; k <= 5; ++k) {
      const TSndfileRead file = ReadWithSndfile(dir / HarmonicFileName(name, k));
      EXPECT_EQ(file.Info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << name << " H" << k;
      EXPECT_EQ(file.Samples, WrappedSamples(rig.Finish.Harmonics()->Response(k)))
          << name << " H" << k;
    }
  }
  EXPECT_EQ(HarmonicFileName((dir / "pcm16.aif").string(), 2), (dir / "pcm16-h2.wav").string());
}

// A harmonic file that cannot be written (its name is taken by a folder):
// the result is saved, the error says so, and none of this run's harmonic
// files stays beside it, nor one of an earlier run.
TEST(FinishStepHarmonics, ASetThatCannotBeWrittenWholeIsNotLeft) {
  const fs::path dir = Folder("blocked");
  TFinishRig rig;
  ASSERT_TRUE(WriteWithSndfile(dir / "ir-h5.wav", {0.5f}, 1));
  fs::create_directory(dir / "ir-h3.wav");
  const std::string error = rig.Run(dir / "ir.wav", 5);
  EXPECT_THAT(error, HasSubstr("H3 could not be saved"));
  EXPECT_THAT(error, HasSubstr("is saved without harmonic files"));
  EXPECT_FALSE(ReadWithSndfile(dir / "ir.wav").Samples.empty());
  for (int k : {2, 4, 5})
    EXPECT_FALSE(fs::exists(dir / HarmonicFileName("ir.wav", k))) << k;
  EXPECT_TRUE(fs::is_directory(dir / "ir-h3.wav")); // not ours to remove
  EXPECT_EQ(rig.View.Statuses.back(), "Done!");
}

// Every file of a set carries its take's stamp: the reader (the window's,
// through ReadSignalFile) takes a set of one take, and refuses, naming the
// files, one whose files came from two takes, as a save cut short or two
// measurements racing for the name leave it; a set without stamps passes.
TEST(FinishStepHarmonics, ASetOfTwoTakesIsRefusedByTheReader) {
  const fs::path dir = Folder("mixed");
  const auto read = [](const fs::path& Result) {
    return ReadHarmonicResponses(Result.string(), 1 << 20);
  };
  TFinishRig rig;
  ASSERT_EQ(rig.Run(dir / "a.wav", 4), "");
  ASSERT_EQ(rig.Run(dir / "b.wav", 4), "");
  EXPECT_EQ(read(dir / "a.wav").Harmonics.size(), 3u);
  fs::copy_file(dir / "b-h3.wav", dir / "a-h3.wav", fs::copy_options::overwrite_existing);
  fs::copy_file(dir / "b-h4.wav", dir / "a-h4.wav", fs::copy_options::overwrite_existing);
  try {
    read(dir / "a.wav");
    ADD_FAILURE() << "a mixed set was read";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(),
                HasSubstr("a.wav\" and \"" + (dir / "a-h3.wav").string() + "\", \"" +
                          (dir / "a-h4.wav").string() + "\" are not of one measurement"));
    EXPECT_THAT(error.what(), HasSubstr("measure again"));
  }
  // Files of a writer without stamps are taken as one set.
  ASSERT_TRUE(WriteWithSndfile(dir / "old.wav", std::vector<float>(64, 0.25f), 1));
  ASSERT_TRUE(WriteWithSndfile(dir / "old-h2.wav", std::vector<float>(64, 0.01f), 1));
  EXPECT_EQ(read(dir / "old.wav").Harmonics.size(), 1u);
  // ... but not beside a stamped one.
  fs::copy_file(dir / "b-h3.wav", dir / "old-h3.wav");
  EXPECT_THROW(read(dir / "old.wav"), std::runtime_error);
}

// Harmonics asked for after an excitation that is no log sweep, or beyond
// what the sweep allows: the result is saved, the refusal says why, and
// no harmonic file is written.
TEST(FinishStepHarmonics, RefusalsKeepTheResult) {
  struct Case {
    std::optional<TExcitationType> Type;
    int32_t Harmonics;
    const char* Message;
  };
  const Case cases[] = {
      {TExcitationType::etMLSNoise, 3, "need a log or sync sweep"},
      {std::nullopt, 3, "need a log or sync sweep"},
      // A log sweep of 4096 samples leaves H3 a window of 4.6 ms.
      {TExcitationType::etLogSweep, 5, "H3 cannot be separated"},
      {TExcitationType::etLogSweep, 5, "Use a sweep of at least "},
      {TExcitationType::etLogSweep, 5, "Or stop at H2."},
  };
  for (const Case& c : cases) {
    const fs::path dir = Folder("refused");
    TFinishRig rig(false, 4096);
    rig.Options.ExcitationType = c.Type;
    const std::string error = rig.Run(dir / "ir.wav", c.Harmonics);
    EXPECT_THAT(error, HasSubstr(c.Message));
    EXPECT_THAT(
        error, HasSubstr("\"" + (dir / "ir.wav").string() + "\" is saved without harmonic files."));
    EXPECT_FALSE(ReadWithSndfile(dir / "ir.wav").Samples.empty());
    EXPECT_FALSE(fs::exists(dir / "ir-h2.wav"));
    EXPECT_EQ(rig.Finish.Harmonics(), nullptr);
  }
}

// A refusal of the harmonics advises setting them to 0 as a setting and a
// change, for each front end to word; its own text names no caption.
TEST(FinishStepHarmonics, RefusalsAdviseTurningTheHarmonicsOff) {
  const fs::path dir = Folder("advice");
  const struct {
    std::optional<TExcitationType> Type;
    bool Deconvolved;
    const char* Text;
  } cases[] = {
      {std::nullopt, true,
       "Harmonic responses need a log or sync sweep as the excitation: choose one, or set the "
       "harmonics to 0. \""},
      {TExcitationType::etLogSweep, false,
       "Harmonic responses need the deconvolution: switch it on, or set the harmonics to 0. \""},
  };
  for (const auto& c : cases) {
    TFinishRig rig(false, 4096);
    rig.Options.ExcitationType = c.Type;
    rig.Options.Harmonics = 3;
    rig.Options.Result = TResultTarget{(dir / "ir.wav").string(), kRate, 32, true};
    const TFinishInput input{rig.Chain.Excitation, rig.Recording, 50, c.Deconvolved};
    if (c.Deconvolved) rig.Finish.Deconvolve(input);
    try {
      rig.Finish.SaveResult(input);
      ADD_FAILURE() << c.Text << ": nothing refused";
    } catch (const EMeasurementError& error) {
      EXPECT_EQ(error.Code(), TMeasurementErrorCode::meHarmonics);
      EXPECT_EQ(error.Advice().Setting, TMeasurementSetting::msHarmonics);
      EXPECT_EQ(error.Advice().Change, TSettingChange::scOff);
      EXPECT_THAT(error.what(), HasSubstr(c.Text));
      EXPECT_THAT(error.what(), HasSubstr("is saved without harmonic files."));
    }
  }
}
