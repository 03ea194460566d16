#include "measurement/FinishStep.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "audiofile/WaveFile.h"
#include "measurement/SpectralDivision.h"
#include "signal/Generators.h"
#include "signal/LevelConversions.h"
#include "support/SndfileOracle.h"

namespace fs = std::filesystem;

namespace {
fs::path TempFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zezavo-finish-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// A WAV file written by libsndfile, an independent writer.
void WriteFloatWav(const fs::path& path, const std::vector<float>& interleaved, int channels) {
  ASSERT_TRUE(WriteWithSndfile(path, interleaved, channels)) << sf_strerror(nullptr);
}

using Read = TSndfileRead;

// The window's containers, the engine on a loop-back host with a delay of
// exactly its latency, and the finish step.
struct Rig {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime, IRTime;
  TLoopbackTestHost Host{256, 44100, 128, 128, 256};
  TRecordingView View;
  TMeasurementEngine Engine{Host, SweepTime, TimeDomain, NoiseFloorTime};
  // What the window's controls would show; read at each step.
  TFinishStep Finish{IRTime, View, {{}, true, TResultTarget{}, {}}};
  TFinishOptions& Options = Finish.Options();

  explicit Rig(uint32_t size) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime, &IRTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(size);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    Engine.SetView(&View);
    Engine.SetFinishStep(&Finish);
    Engine.Settings().NoiseFloorSeconds = 0;
  }
  TResultTarget& Result() { return *Options.Result; }
  // What the engine hands the finish step after this measurement.
  TFinishInput Input() const { return {Engine.PlayedExcitation(), TimeDomain, 0, true}; }
  void Measure() {
    Engine.StartMeasurement();
    RunMeasurement(Engine, Host, View);
  }
  const TSingleArray& IR() { return IRTime.Channels().Items(0).ChannelData; }
};

float MaxAbs(const TSingleArray& x, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < x.size(); ++i)
    peak = std::max(peak, std::fabs(x[i]));
  return peak;
}
} // namespace

TEST(DeconvolutionLength, PowerOfTwoAtLeastTwiceTheLonger) {
  struct Case {
    int64_t e, r;
    int32_t n;
  };
  for (const Case& c : {Case{8192, 30000, 65536}, Case{8192, 8192, 16384}, Case{65536, 100, 131072},
                        Case{1000, 1000, 2048}, Case{1, 0, 2}, Case{3, 5, 16}})
    EXPECT_EQ(DeconvolutionLength(c.e, c.r), c.n) << c.e << " " << c.r;
  EXPECT_THROW(DeconvolutionLength(0, 100), std::invalid_argument);
}

TEST(DivideSpectra, ComplexQuotientAndZeroBins) {
  // Packed, N = 4: [re0, re1, re2, im1].
  std::vector<float> y{6, 1, 3, 2}, x{2, 1, 0, 1};
  DivideSpectra(y, x);
  EXPECT_FLOAT_EQ(y[0], 3.0f);
  // (1 + 2i) / (1 + i) = 1.5 + 0.5i
  EXPECT_FLOAT_EQ(y[1], 1.5f);
  EXPECT_FLOAT_EQ(y[3], 0.5f);
  EXPECT_EQ(y[2], 0.0f); // X = 0 at this bin
  std::vector<float> tiny{1e30f, 1e30f, 1e30f, 1e30f}, small{1e-30f, 1e-30f, 1e-30f, 1e-30f};
  DivideSpectra(tiny, small);
  for (float v : tiny)
    EXPECT_TRUE(std::isfinite(v));
}

TEST(FinishStep, LoopbackGivesAUnitImpulse) {
  for (bool normalize : {false, true}) {
    Rig rig(8192);
    rig.Options.Normalize = normalize;
    rig.Measure();
    const TSingleArray& ir = rig.IR();
    ASSERT_EQ(ir.size(), rig.TimeDomain.MaximumTime() - 8192u);
    const float peak = normalize ? DecibelToAmplitude(-0.1f) : 1.0f;
    EXPECT_NEAR(ir[0], peak, 1e-4);
    EXPECT_LT(MaxAbs(ir, 1), 1e-4);
    if (normalize) {
      EXPECT_EQ(MaxAbs(ir), DecibelToAmplitude(-0.1f));
    }
    EXPECT_TRUE(rig.IRTime.Channels().Items(0).Visible());
  }
}

TEST(FinishStep, StatusTextsAndProgress) {
  Rig rig(4096);
  rig.Engine.Settings().SaveResult = true;
  rig.Result().FileName = TempFile("status.wav");
  rig.Measure();
  EXPECT_THAT(rig.View.Statuses,
              ::testing::ElementsAre("Repetition: 1", "Deconvolution in Progress... ",
                                     "Normalizing...", "Saving... ", "Done!"));
  EXPECT_THAT(rig.View.Progress, ::testing::ElementsAre(33, 100, 66, 100, 0));
}

TEST(FinishStep, GearCompensation) {
  struct Case {
    std::vector<float> gear; // interleaved
    int channels;
    float expectedPeak;
  };
  const Case cases[] = {
      {{1.0f}, 1, 1.0f},             // a unit impulse changes nothing
      {{0.5f}, 1, 2.0f},             // half the gain doubles the response
      {{0.5f, 0.9f}, 2, 2.0f},       // only the first channel counts
      {{0.25f, 0.0f, 0.0f}, 1, 4.0f} // a longer file
  };
  for (const Case& c : cases) {
    Rig rig(8192);
    rig.Options.Normalize = false;
    const fs::path gear = TempFile("gear.wav");
    WriteFloatWav(gear, c.gear, c.channels);
    rig.Options.GearFileName = gear;
    rig.Measure();
    EXPECT_NEAR(rig.IR()[0], c.expectedPeak, 1e-3 * c.expectedPeak);
    EXPECT_LT(MaxAbs(rig.IR(), 1), 1e-3 * c.expectedPeak);
  }
}

TEST(FinishStep, GearLongerThanHalfTheTransformCountsOnlyItsStart) {
  // H is 131072 for this recording; a delayed impulse beyond H is ignored.
  Rig rig(8192);
  rig.Options.Normalize = false;
  rig.Measure(); // once, to learn R
  const int32_t h = DeconvolutionLength(8192, rig.TimeDomain.MaximumTime()) / 2;
  std::vector<float> gear(static_cast<std::size_t>(h) + 10, 0.0f);
  gear[0] = 0.5f;
  gear[static_cast<std::size_t>(h) + 5] = 1.0f;
  const fs::path path = TempFile("long-gear.wav");
  WriteFloatWav(path, gear, 1);
  rig.Options.GearFileName = path;
  rig.Finish.Deconvolve(rig.Input());
  EXPECT_NEAR(rig.IR()[0], 2.0f, 2e-3);
}

TEST(FinishStep, BrokenGearFileIsRefusedAndClosed) {
  const auto openFiles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  Rig rig(8192);
  rig.Options.Normalize = false;
  const fs::path path = TempFile("broken-gear.wav");
  { std::ofstream(path) << "RIFF this is not a wave file at all"; }
  rig.Options.GearFileName = path;
  const fs::path result = TempFile("broken-gear-result.wav");
  fs::remove(result);
  rig.Engine.Settings().SaveResult = true;
  rig.Result().FileName = result;
  const auto before = openFiles();
  rig.Measure();
  // Never a result saved without the gear that was asked for.
  ASSERT_EQ(rig.View.Errors.size(), 1u);
  EXPECT_THAT(rig.View.Errors[0], ::testing::StartsWith("The gear file \"" + path.string() + "\""));
  EXPECT_FALSE(fs::exists(result));
  EXPECT_EQ(openFiles(), before);
}

// A gear read before the take is the one divided out, whatever became of
// its file meanwhile.
TEST(FinishStep, GearReadBeforeTheTakeIsKept) {
  Rig rig(8192);
  rig.Options.Normalize = false;
  const fs::path path = TempFile("kept-gear.wav");
  WriteFloatWav(path, {0.5f}, 1);
  rig.Options.GearFileName = path;
  rig.Options.Gear = ReadGearResponse(path);
  fs::remove(path);
  rig.Measure();
  EXPECT_TRUE(rig.View.Errors.empty());
  EXPECT_NEAR(rig.IR()[0], 2.0f, 2e-3);
}

TEST(FinishStep, RecordingNoLongerThanTheExcitationIsRefused) {
  Rig rig(8192);
  rig.IRTime.SetMaximumTime(3);
  rig.IRTime.Channels().Items(0).ChannelData = {7, 8, 9};
  rig.Engine.Settings().Repetitions = 0; // finishes at once on the 8192-sample recording
  rig.TimeDomain.SetMaximumTime(8192);
  rig.Engine.Settings().SaveResult = true;
  rig.Result().FileName = TempFile("never.wav");
  rig.Measure();
  EXPECT_THAT(rig.View.Errors, ::testing::ElementsAre("Wrong IR Size: 0"));
  EXPECT_EQ(rig.IR(), (TSingleArray{7, 8, 9}));
  EXPECT_FALSE(fs::exists(rig.Result().FileName));
  EXPECT_FALSE(rig.View.Running);
  EXPECT_FALSE(rig.Host.Active());
}

// A silent room gives a response of finite zeros (a two-sample box also has
// a spectral zero at Nyquist); such a result is a failed measurement: it is
// reported and not saved, and an earlier file of the name stays as it was.
TEST(FinishStep, AllZeroResultIsReportedAndNotSaved) {
  for (const bool deconvolve : {true, false}) {
    Rig rig(2);
    rig.SweepTime.Channels().Items(0).ChannelData = {1.0f, 1.0f};
    rig.Host.Gain = 0.0f;
    rig.Engine.Settings().UseDeconvolution = deconvolve;
    const fs::path path = TempFile("silence.wav");
    { std::ofstream(path) << "the earlier result"; }
    rig.Engine.Settings().SaveResult = true;
    rig.Result().FileName = path;
    rig.Measure();
    ASSERT_EQ(rig.View.Errors.size(), 1u);
    EXPECT_EQ(rig.View.Errors[0],
              std::string("The ") + (deconvolve ? "impulse response" : "recording") +
                  " is all zero: nothing of the excitation came back. Check the connections, "
                  "the channels and the additional latency, then measure again. It was not "
                  "saved.");
    EXPECT_NE(rig.View.Statuses.back(), "Done!");
    if (deconvolve) {
      ASSERT_GT(rig.IR().size(), 0u);
      for (float v : rig.IR())
        ASSERT_EQ(v, 0.0f);
    }
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "the earlier result");
    EXPECT_FALSE(rig.View.Running);
  }
}

// A gear file that reads but holds no response to divide by is an error,
// not a silent fallback to the uncompensated result.
TEST(FinishStep, GearFileThatCannotBeDividedByIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> Gear;
    std::string Message; // after "The gear file \"PATH\" "
  };
  const Case cases[] = {
      {{0.5f, nan}, "holds the sample value NaN at frame 1"},
      {{inf}, "holds the sample value inf at frame 0"},
      {{0.0f, 0.0f, -inf}, "holds the sample value -inf at frame 2"},
      {{1e30f}, "holds the sample value 1e+30 at frame 0"},
      {{0.0f, 0.0f, 0.0f}, "is silent"},
  };
  for (const Case& c : cases) {
    Rig rig(8192);
    const fs::path gear = TempFile("bad-gear.wav");
    WriteFloatWav(gear, c.Gear, 1);
    rig.Options.GearFileName = gear;
    const fs::path result = TempFile("gear-result.wav");
    fs::remove(result);
    rig.Engine.Settings().SaveResult = true;
    rig.Result().FileName = result;
    rig.Measure();
    ASSERT_EQ(rig.View.Errors.size(), 1u) << c.Message;
    EXPECT_THAT(rig.View.Errors[0],
                ::testing::StartsWith("The gear file \"" + gear.string() + "\" " + c.Message));
    EXPECT_FALSE(fs::exists(result)) << c.Message;
  }
}

// The extension chooses the writer; libsndfile reads each back to the
// samples in memory. AIFF holds no float: refused, nothing written.
TEST(FinishStep, ResultFormatFollowsTheExtension) {
  struct Case {
    const char* Name;
    int Bits;
    int SndfileFormat; // major | subtype; 0: refused
  };
  const Case cases[] = {
      {"ir.wav", 24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"ir.aif", 16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"ir.AIF", 24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
      {"ir.au", 16, SF_FORMAT_AU | SF_FORMAT_PCM_16},
      {"ir.au", 32, SF_FORMAT_AU | SF_FORMAT_FLOAT},
      {"ir", 16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"ir.aif", 32, 0},
  };
  for (const Case& c : cases) {
    Rig rig(4096);
    const fs::path path = TempFile(c.Name);
    fs::remove(path);
    rig.Engine.Settings().SaveResult = true;
    rig.Result().FileName = path;
    rig.Result().BitsPerSample = c.Bits;
    rig.Result().Float = c.Bits == 32;
    rig.Measure();
    const std::string what = std::string(c.Name) + " " + std::to_string(c.Bits);
    if (c.SndfileFormat == 0) {
      ASSERT_EQ(rig.View.Reasons.size(), 1u) << what;
      EXPECT_THAT(rig.View.Reasons[0], ::testing::HasSubstr("AIFF files hold linear PCM only"));
      EXPECT_FALSE(fs::exists(path)) << what;
      continue;
    }
    EXPECT_TRUE(rig.View.Errors.empty()) << what;
    const Read saved = ReadWithSndfile(path);
    EXPECT_EQ(saved.Info.format, c.SndfileFormat) << what;
    ASSERT_EQ(static_cast<std::size_t>(saved.Info.frames), rig.IR().size()) << what;
    const double step =
        c.Bits == 32 ? 1e-7
                     : std::ldexp(1.0, 2 - c.Bits); // two steps: the writers scale by 2^(b-1) - 1
    for (std::size_t i = 0; i < rig.IR().size(); i += 37)
      ASSERT_NEAR(saved.Samples[i], rig.IR()[i], step) << what << " " << i;
  }
}

TEST(FinishStep, SavedFileIsMonoWithTheWritersFormatAtTheTakesRate) {
  struct Case {
    int bits;
    TSampleEncoding encoding;
    int sndfileSubtype;
    double step;
  };
  for (const Case& c : {Case{16, TSampleEncoding::seLinear, SF_FORMAT_PCM_16, 1.0 / 32767},
                        Case{24, TSampleEncoding::seLinear, SF_FORMAT_PCM_24, 1.0 / 8388607},
                        Case{32, TSampleEncoding::seFloat, SF_FORMAT_FLOAT, 1e-7}}) {
    Rig rig(4096);
    const fs::path path = TempFile("result-" + std::to_string(c.bits) + ".wav");
    rig.Engine.Settings().SaveResult = true;
    rig.Result().FileName = path;
    // A rate the writer was left at: the take's (44100 Hz) is the result's.
    rig.Result().SampleRate = 48000;
    rig.Result().BitsPerSample = c.bits;
    rig.Result().Float = c.encoding == TSampleEncoding::seFloat;
    rig.Measure();
    const Read saved = ReadWithSndfile(path);
    EXPECT_EQ(saved.Info.channels, 1);
    EXPECT_EQ(saved.Info.samplerate, 44100);
    EXPECT_EQ(saved.Info.format & SF_FORMAT_SUBMASK, c.sndfileSubtype);
    ASSERT_EQ(static_cast<std::size_t>(saved.Info.frames), rig.IR().size());
    for (std::size_t i = 0; i < rig.IR().size(); i += 101)
      ASSERT_NEAR(saved.Samples[i], rig.IR()[i], c.step) << i;
  }
}

TEST(FinishStep, WithoutDeconvolutionTheRecordingIsSaved) {
  Rig rig(4096);
  const fs::path path = TempFile("recording.wav");
  rig.Engine.Settings().UseDeconvolution = false;
  rig.Engine.Settings().SaveResult = true;
  rig.Result().FileName = path;
  rig.Result().BitsPerSample = 32;
  rig.Result().Float = true;
  rig.Measure();
  const Read saved = ReadWithSndfile(path);
  const TSingleArray& recording = rig.TimeDomain.Channels().Items(0).ChannelData;
  ASSERT_EQ(static_cast<std::size_t>(saved.Info.frames), recording.size());
  for (std::size_t i = 0; i < recording.size(); ++i)
    ASSERT_EQ(saved.Samples[i], recording[i]);
}

TEST(FinishStep, FailedSaveKeepsTheResultToSaveAgain) {
  Rig rig(4096);
  const fs::path bad = TempFile("no-such-folder") / "ir.wav";
  rig.Engine.Settings().SaveResult = true;
  rig.Result().FileName = bad;
  rig.Measure();
  EXPECT_THAT(rig.View.Errors, ::testing::ElementsAre("An error occured!"));
  ASSERT_EQ(rig.View.Reasons.size(), 1u);
  EXPECT_FALSE(rig.View.Reasons[0].empty()); // what went wrong underneath
  EXPECT_EQ(rig.View.Statuses.back(), "Saving... ");
  ASSERT_GT(rig.IR().size(), 0u);

  const fs::path good = TempFile("saved-again.wav");
  rig.Result().FileName = good;
  rig.Finish.SaveResult(rig.Input());
  EXPECT_EQ(static_cast<std::size_t>(ReadWithSndfile(good).Info.frames), rig.IR().size());
  EXPECT_EQ(rig.View.Statuses.back(), "Done!");
}

TEST(FinishStep, EmptyExcitationIsRefusedBeforeAnythingRuns) {
  Rig rig(8192);
  rig.SweepTime.SetMaximumTime(0);
  EXPECT_THROW(rig.Engine.StartMeasurement(), EMeasurementError);
  EXPECT_FALSE(rig.Host.Active());
}
