#include "measurement/MeasurementEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "signal/Generators.h"
#include "signal/RandomGenerator.h"

using ::testing::ElementsAre;

namespace {
// The window's containers, one channel each, and an engine on a test host.
struct Rig {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime;
  TLoopbackTestHost Host;
  TRecordingView View;
  TRecordingFinish Finish{View};
  TMeasurementEngine Engine{Host, SweepTime, TimeDomain, NoiseFloorTime};

  Rig(int32_t bs, int32_t inLatency, int32_t outLatency, int32_t delay, double rate = 44100)
      : Host(bs, rate, inLatency, outLatency, delay) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    TimeDomain.Channels().Items(0).SetVisible(false);
    NoiseFloorTime.Channels().Items(0).SetVisible(false);
    Engine.SetView(&View);
    Engine.SetFinishStep(&Finish);
    Engine.Settings().NoiseFloorSeconds = 0;
    Engine.Settings().MaximumLengthSeconds = 0;
  }

  void LogSweep(TFrame size) {
    SweepTime.SetMaximumTime(size);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  }
  const TSingleArray& Excitation() { return SweepTime.Channels().Items(0).ChannelData; }
  float& Excitation0() { return SweepTime.Channels().Items(0).ChannelData[0]; }
  const TSingleArray& Recording() { return TimeDomain.Channels().Items(0).ChannelData; }
  int64_t Run(int64_t maxCalls = 200000) {
    Engine.StartMeasurement();
    return RunMeasurement(Engine, Host, View, maxCalls);
  }
};
} // namespace

TEST(MeasurementEngine, LoopbackRecordsTheExcitationAtPositionZero) {
  // L = 40 + 60 + 28 = 128 samples, two buffers.
  Rig rig(64, 40, 60, 128);
  rig.Engine.Settings().AdditionalLatency = 28;
  rig.LogSweep(4096);
  std::vector<TSingleArray> outputs;
  rig.Host.OnCalled = [&](const TSingleArray& y) {
    if (outputs.size() < 2) outputs.push_back(y);
  };
  rig.Run();

  EXPECT_EQ(rig.Engine.TotalLatency(), 128);
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_EQ(rig.Engine.State(), TMeasurementState::msIdle);
  // The excitation starts in the output of the first call.
  for (int j = 0; j < 64; ++j)
    ASSERT_EQ(outputs[0][j], rig.Excitation()[j]) << j;
  ASSERT_GE(rig.Recording().size(), 4096u);
  for (int i = 0; i < 4096; ++i)
    ASSERT_EQ(rig.Recording()[i], rig.Excitation()[i]) << i;
  // The sweep's tail dies away; the repetition then runs until the envelope
  // has fallen 80 dB, about 92,100 samples.
  EXPECT_GT(rig.Recording().size(), 4096u + 90000u);
  EXPECT_LT(rig.Recording().size(), 4096u + 96000u);
  EXPECT_TRUE(rig.TimeDomain.Channels().Items(0).Visible());
  EXPECT_THAT(rig.View.RepetitionLengths, ElementsAre(rig.TimeDomain.MaximumTime()));
}

TEST(MeasurementEngine, LatenciesSumPastTheDriversIntegerType) {
  // Each latency fits the driver's 32-bit type; their sum does not.
  Rig rig(256, INT32_MAX, INT32_MAX, 256);
  rig.Engine.Settings().AdditionalLatency = 1000;
  rig.Engine.Settings().MaximumLengthSeconds = 1; // storage for one second only
  rig.LogSweep(4096);
  // The sum, whole, is what the refusal names: it waits past the second.
  const TFrame total = 2 * TFrame{INT32_MAX} + 1000;
  EXPECT_THAT([&] { rig.Engine.StartMeasurement(); },
              ::testing::ThrowsMessage<EMeasurementError>(::testing::HasSubstr(
                  "The total latency (" + std::to_string(total) +
                  " samples) waits past the whole recording (at most 44100 samples)")));
  EXPECT_FALSE(rig.Engine.Busy());
}

TEST(MeasurementEngine, LatenciesThatLeaveNothingToRecordAreRefused) {
  struct TCase {
    TFrame Additional;
    int32_t MaximumSeconds;
    const char* Refusal; // empty when the measurement starts
  };
  // The driver reports 128 + 128; a second holds 44100 samples.
  const TCase cases[] = {
      {kMaxAdditionalLatency + 1, 0, "lies outside -1073741824 ... 1073741824"},
      {-kMaxAdditionalLatency - 1, 0, "lies outside"},
      {TFrame{INT32_MAX} + 1, 20, "lies outside"},
      // The recording would start after its last sample.
      {-44100 - 256, 1, "skips the whole recording (at most 44100 samples)"},
      {-kMaxAdditionalLatency, 0, "skips the whole recording"},
      // ... or after it, the same distance the other way.
      {44100 - 256, 1, "waits past the whole recording (at most 44100 samples)"},
      {kMaxAdditionalLatency, 1, "waits past the whole recording"},
      // Within the range and leaving samples to record.
      {-44100 - 255, 1, ""},
      {44100 - 257, 1, ""},
      {2 * 44100, 0, ""}, // without a maximum length the recording waits for it
  };
  for (const TCase& c : cases) {
    Rig rig(256, 128, 128, 256);
    rig.Engine.Settings().AdditionalLatency = c.Additional;
    rig.Engine.Settings().MaximumLengthSeconds = c.MaximumSeconds;
    rig.LogSweep(4096);
    std::string refusal;
    try {
      rig.Engine.StartMeasurement();
    } catch (const EMeasurementError& error) {
      refusal = error.what();
    }
    if (*c.Refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.Additional;
      EXPECT_TRUE(rig.Engine.Busy()) << c.Additional;
      EXPECT_EQ(rig.Engine.TotalLatency(), 256 + c.Additional);
    } else {
      EXPECT_THAT(refusal, ::testing::HasSubstr(c.Refusal)) << c.Additional;
      EXPECT_FALSE(rig.Host.Active()) << c.Additional;
      EXPECT_FALSE(rig.Engine.Busy()) << c.Additional;
    }
  }
}

TEST(MeasurementEngine, StatusProgressAndButtonInOrder) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().NoiseFloorSeconds = 1;
  rig.Engine.Settings().Repetitions = 2;
  rig.Engine.Settings().SaveResult = true;
  rig.Host.Source = [](int64_t) { return 0.5f; }; // a loud, steady "noise"
  rig.Engine.Settings().MaximumLengthSeconds = 1;
  rig.LogSweep(8192);
  rig.Run();
  EXPECT_THAT(rig.View.Log,
              ElementsAre("running", "status Noisefloor Measurement",
                          "status RMS: -6.021dB Peak: -6.021dB", "progress 25",
                          "status Repetition: 1", "progress 50", "status Repetition: 2",
                          "progress 100", "deconvolve", "save", "over", "progress 0"));
  EXPECT_FALSE(rig.View.Running);
  EXPECT_EQ(rig.View.RecordingChanges, 1);
}

TEST(MeasurementEngine, NoisePhaseLengthAndSilence) {
  // 1 s at 44100 Hz in buffers of 256: ceil(172.27) = 173 calls.
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().NoiseFloorSeconds = 1;
  rig.LogSweep(2048);
  SetRandSeed(1);
  rig.Host.Source = [](int64_t) { return static_cast<float>(0.001 * (2 * RandomUniform() - 1)); };
  int64_t firstSound = -1, call = 0;
  rig.Host.OnCalled = [&](const TSingleArray& y) {
    if (firstSound < 0)
      for (float v : y)
        if (v != 0.0f) {
          firstSound = call;
          break;
        }
    ++call;
  };
  rig.Run();
  EXPECT_EQ(firstSound, 173); // silent in calls 0 ... 172, the last ending the phase
  EXPECT_EQ(rig.NoiseFloorTime.MaximumTime(), 173u * 256u);
  EXPECT_TRUE(rig.NoiseFloorTime.Channels().Items(0).Visible());
  EXPECT_NEAR(rig.Engine.NoisePeak(), 0.001f, 1e-5);
  EXPECT_NEAR(rig.Engine.NoiseMean(), 0.0005f, 2e-5); // mean of |uniform(-a, a)| = a / 2
  ASSERT_GE(rig.View.Statuses.size(), 2u);
  EXPECT_EQ(rig.View.Statuses[1].substr(0, 5), "RMS: ");
}

TEST(MeasurementEngine, SilentNoiseFloorPrintsMinusInfinity) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().NoiseFloorSeconds = 1;
  rig.Engine.Settings().MaximumLengthSeconds = 1;
  rig.LogSweep(1024);
  rig.Host.Gain = 0;
  rig.Run();
  EXPECT_EQ(rig.View.Statuses[1], "RMS: -INFdB Peak: -INFdB");
}

// The device's attenuation scales what plays, its gain what every input
// delivers, before the noise phase, the averaging and the envelope see it:
// a loop-back records the excitation times both factors, and the noise
// peak is the gained input's.
TEST(MeasurementEngine, GainAndAttenuationScaleWhatIsRecordedAndPlayed) {
  struct Case {
    float GainDb, AttenuationDb;
  };
  for (const Case& c : {Case{0, -20}, Case{6, 0}, Case{12, -6}, Case{-40, -96}}) {
    const auto gain = static_cast<float>(std::pow(10.0, c.GainDb / 20.0));
    const auto attenuation = static_cast<float>(std::pow(10.0, c.AttenuationDb / 20.0));
    Rig rig(64, 64, 64, 128);
    rig.Engine.Settings().NoiseFloorSeconds = 1;
    // The hum never dies away: the repetition ends at the limit.
    rig.Engine.Settings().MaximumLengthSeconds = 1;
    rig.Engine.Settings().InputGainFactor = gain;
    rig.Engine.Settings().OutputAttenuationFactor = attenuation;
    rig.LogSweep(2048);
    // A steady hum under the loop: the noise phase hears it, gained.
    rig.Host.Source = [](int64_t) { return 0.001f; };
    TSingleArray firstPlayed;
    rig.Host.OnCalled = [&](const TSingleArray& y) {
      if (firstPlayed.empty() && std::any_of(y.begin(), y.end(), [](float v) { return v != 0; }))
        firstPlayed = y;
    };
    rig.Run();
    const std::string label = std::to_string(c.GainDb) + " dB, " + std::to_string(c.AttenuationDb);
    ASSERT_EQ(firstPlayed.size(), 64u) << label;
    for (int j = 0; j < 64; ++j)
      ASSERT_EQ(firstPlayed[j], rig.Excitation()[j] * attenuation) << label << ", " << j;
    EXPECT_EQ(rig.Engine.NoisePeak(), 0.001f * gain) << label;
    for (int i = 0; i < 2048; ++i)
      ASSERT_EQ(rig.Recording()[i], (rig.Excitation()[i] * attenuation + 0.001f) * gain)
          << label << ", " << i;
  }
}

TEST(MeasurementEngine, RepetitionsAverage) {
  struct Case {
    std::vector<float> gains;
    float expected;
  };
  for (const Case& c :
       {Case{{1.0f, 1.0f}, 1.0f}, Case{{1.0f, 0.5f}, 0.75f}, Case{{1.0f, 0.0f, 0.5f}, 0.5f}}) {
    Rig rig(64, 64, 64, 128);
    rig.Engine.Settings().Repetitions = static_cast<int32_t>(c.gains.size());
    rig.LogSweep(2048);
    rig.Host.GainPerRepetition = c.gains;
    rig.Run();
    EXPECT_EQ(rig.Engine.Repetition(), c.gains.size());
    for (int i = 0; i < 2048; i += 7)
      ASSERT_FLOAT_EQ(rig.Recording()[i], c.expected * rig.Excitation()[i]) << i;
  }
}

TEST(MeasurementEngine, EnvelopeOfSilenceFallsBelowTheNoisePeakAtSample92099) {
  // One sample per call: the recording ends exactly at the sample whose
  // envelope first fell below the peak.
  Rig rig(1, 1, 0, 1);
  rig.SweepTime.SetMaximumTime(1);
  rig.Excitation0() = 1.0f; // a silent excitation is refused at the start
  rig.Host.Gain = 0;
  rig.Run(200000);
  EXPECT_EQ(rig.TimeDomain.MaximumTime(), 92099u);
  EXPECT_LT(rig.Engine.Envelope(), rig.Engine.NoisePeak());
  EXPECT_EQ(rig.Engine.NoisePeak(), 0.0001f);
}

TEST(MeasurementEngine, QuietInputStoresOnlyTheFirstSampleOfEachBuffer) {
  // The second repetition hears nothing: after its envelope has fallen below
  // the peak, each call stores its first sample and leaves the rest as the
  // first repetition recorded it.
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().Repetitions = 2;
  rig.LogSweep(131072);
  rig.Host.GainPerRepetition = {1.0f, 0.0f};
  rig.Run();
  const TSingleArray& r = rig.Recording();
  const TSingleArray& e = rig.Excitation();
  const int64_t fallen = 92099; // envelope below the peak from this position on
  for (int64_t i = 0; i < fallen - 256; ++i)
    ASSERT_FLOAT_EQ(r[i], 0.5f * e[i]) << i;
  for (int64_t i = fallen + 256; i < 131072; ++i) {
    const float expected = i % 256 == 0 ? 0.5f * e[i] : e[i];
    ASSERT_EQ(r[i], expected) << i;
  }
}

TEST(MeasurementEngine, MaximumLengthIsNeverExceeded) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().MaximumLengthSeconds = 1;
  rig.LogSweep(32768);
  rig.Host.Source = [](int64_t) { return 0.5f; }; // never dies away
  TFrame longest = 0;
  int64_t reachedAt = -1, call = 0;
  rig.Host.OnCalled = [&](const TSingleArray&) {
    longest = std::max(longest, rig.TimeDomain.MaximumTime());
    if (reachedAt < 0 && rig.TimeDomain.MaximumTime() == 44100) reachedAt = call;
    if (rig.Engine.Finishing() && reachedAt >= 0 && call > reachedAt) {
      EXPECT_EQ(call, reachedAt + 1); // ends in the call after the one that reached it
      reachedAt = -2;
    }
    ++call;
  };
  rig.Run();
  EXPECT_EQ(longest, 44100u);
  EXPECT_EQ(reachedAt, -2);
  EXPECT_EQ(rig.Recording().size(), 44100u);
  // The call that reached the limit stored the first samples of its buffer.
  EXPECT_EQ(rig.Recording()[44099], 0.5f);
}

TEST(MeasurementEngine, WithoutMaximumTheReservedHeadroomEndsAnEndlessRepetition) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().UnlimitedHeadroomSeconds = 1;
  rig.LogSweep(8192);
  rig.Host.Source = [](int64_t) { return 0.5f; };
  const float* storage = nullptr;
  bool moved = false;
  rig.Host.OnCalled = [&](const TSingleArray&) {
    const float* now = rig.Recording().data();
    if (storage && now != storage) moved = true;
    storage = now;
  };
  rig.Run();
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_FALSE(moved);
  EXPECT_EQ(rig.TimeDomain.MaximumTime(), rig.Engine.RecordingCapacity());
  EXPECT_EQ(rig.Engine.RecordingCapacity(), 8192u + 256u + 256u + 44100u);
}

TEST(MeasurementEngine, MaximumShorterThanTheExcitationIsRefused) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().MaximumLengthSeconds = 1;
  rig.LogSweep(65536);
  try {
    rig.Engine.StartMeasurement();
    FAIL() << "expected a refusal";
  } catch (const EMeasurementError& error) {
    // Each front end names the setting in its terms (MeasurementErrorTest).
    EXPECT_EQ(error.Code(), TMeasurementErrorCode::meLimitBelowExcitation);
    EXPECT_STREQ(error.what(), "The maximum length (44100 samples) is shorter than the excitation "
                               "(65536 samples): raise the maximum length or set it to 0.");
  }
  EXPECT_FALSE(rig.Host.Active());
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_TRUE(rig.View.Log.empty());
}

// An excitation that cannot play (silent: a one-sample sweep is sin 0;
// NaN, infinite or absurd samples, which a device would get at full scale)
// is refused before the device starts, naming the first bad sample.
TEST(MeasurementEngine, ExcitationThatCannotPlayIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    TSingleArray Samples;
    const char* Message;
  };
  const Case cases[] = {
      {{0.0f}, "The excitation is silent (all of its 1 samples are 0"},
      {TSingleArray(4096, 0.0f), "The excitation is silent (all of its 4096 samples are 0"},
      {{0.5f, nan, 0.5f}, "The excitation holds the sample value NaN at sample 1,"},
      {{0.5f, 0.5f, inf}, "The excitation holds the sample value inf at sample 2,"},
      {{-inf}, "The excitation holds the sample value -inf at sample 0,"},
      {{0.0f, 0.0f, 0.0f, 1e30f}, "The excitation holds the sample value 1e+30 at sample 3,"},
  };
  for (const Case& c : cases) {
    Rig rig(256, 128, 128, 256);
    rig.SweepTime.SetMaximumTime(Length(c.Samples));
    rig.SweepTime.Channels().Items(0).ChannelData = c.Samples;
    try {
      rig.Engine.StartMeasurement();
      ADD_FAILURE() << "expected a refusal: " << c.Message;
    } catch (const EMeasurementError& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith(c.Message));
    }
    EXPECT_FALSE(rig.Host.Active()) << c.Message;
    EXPECT_FALSE(rig.Engine.Busy()) << c.Message;
    EXPECT_EQ(rig.Finish.Deconvolutions, 0) << c.Message;
  }
}

TEST(MeasurementEngine, MaximumLoweredDuringTheRunEndsAtTheLimit) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().MaximumLengthSeconds = 2;
  rig.LogSweep(65536);
  rig.Host.OnCalled = [&](const TSingleArray&) {
    if (rig.Host.Calls == 10) rig.Engine.Settings().MaximumLengthSeconds = 1;
  };
  rig.Run();
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_EQ(rig.TimeDomain.MaximumTime(), 44100u);
}

TEST(MeasurementEngine, ZeroOrNegativeRepetitionsFinishAtOnce) {
  for (int32_t reps : {0, -1, -2, -5}) {
    Rig rig(256, 128, 128, 256);
    rig.Engine.Settings().Repetitions = reps;
    rig.Engine.Settings().SaveResult = true;
    rig.LogSweep(1024);
    const int64_t calls = rig.Run();
    EXPECT_LE(calls, 3) << reps;
    EXPECT_EQ(rig.Finish.Deconvolutions, 1) << reps;
    EXPECT_THAT(rig.View.Progress, ElementsAre(50, 100, 0)) << reps;
    EXPECT_TRUE(rig.View.Statuses.empty()) << reps;
  }
}

TEST(MeasurementEngine, FinishStepFollowsTheCheckBoxAndTheResultName) {
  struct Case {
    bool deconvolve;
    bool save;
    int deconvolutions, saves;
  };
  for (const Case& c : {Case{true, false, 1, 0}, Case{false, true, 0, 1}, Case{true, true, 1, 1},
                        Case{false, false, 0, 0}}) {
    Rig rig(256, 128, 128, 256);
    rig.Engine.Settings().UseDeconvolution = c.deconvolve;
    rig.Engine.Settings().SaveResult = c.save;
    rig.LogSweep(1024);
    rig.Run();
    EXPECT_EQ(rig.Finish.Deconvolutions, c.deconvolutions);
    EXPECT_EQ(rig.Finish.Saves, c.saves);
  }
}

TEST(MeasurementEngine, FinishErrorIsReportedAndTheMeasurementEndsCleanly) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().SaveResult = true;
  rig.Finish.Throw = "Wrong IR Size: 0";
  rig.LogSweep(1024);
  rig.Run();
  EXPECT_THAT(rig.View.Errors, ElementsAre("Wrong IR Size: 0"));
  EXPECT_EQ(rig.Finish.Saves, 0); // the error leaves the finish step at once
  EXPECT_FALSE(rig.Host.Active());
  EXPECT_FALSE(rig.View.Running);
  EXPECT_FALSE(rig.Engine.Busy());
}

// The window learns of the end, runs the finish step, and deactivates the
// host about 10 ms later; the start button comes back only then, and until
// then the engine asks to be polled in time.
TEST(MeasurementEngine, TheHostStopsTenMillisecondsAfterTheEnd) {
  Rig rig(256, 128, 128, 256);
  rig.Excitation0() = 1.0f; // a silent excitation is refused at the start
  TMeasurementEngine::TClock::time_point now{};
  rig.Engine.SetClock([&now] { return now; });
  rig.Engine.Settings().Repetitions = 0; // ends in StartMeasurement
  rig.Engine.StartMeasurement();
  EXPECT_TRUE(rig.Engine.Finishing());
  EXPECT_EQ(rig.Engine.PollInterval(), TMeasurementEngine::kPollInterval);

  rig.Engine.Poll();
  EXPECT_EQ(rig.Finish.Deconvolutions, 1);
  EXPECT_TRUE(rig.Host.Active());
  EXPECT_TRUE(rig.View.Running);
  EXPECT_TRUE(rig.Engine.Busy());
  EXPECT_EQ(rig.Engine.PollInterval(), std::chrono::milliseconds(10));

  now += std::chrono::milliseconds(4);
  rig.Engine.Poll();
  EXPECT_TRUE(rig.Host.Active());
  EXPECT_EQ(rig.Engine.PollInterval(), std::chrono::milliseconds(6));

  now += std::chrono::milliseconds(6);
  rig.Engine.Poll();
  EXPECT_FALSE(rig.Host.Active());
  EXPECT_FALSE(rig.View.Running);
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_EQ(rig.Finish.Deconvolutions, 1);
  EXPECT_EQ(rig.Engine.PollInterval(), TMeasurementEngine::kPollInterval);
}

TEST(MeasurementEngine, ANewExcitationDuringTheRunDoesNotChangeWhatPlays) {
  Rig rig(64, 64, 64, 128);
  rig.LogSweep(4096);
  const TSingleArray original = rig.Excitation();
  rig.Engine.StartMeasurement();
  rig.SweepTime.SetMaximumTime(16); // the user picks another size meanwhile
  RunMeasurement(rig.Engine, rig.Host, rig.View);
  for (int i = 0; i < 4096; ++i)
    ASSERT_EQ(rig.Recording()[i], original[i]) << i;
  EXPECT_EQ(rig.Engine.PlayedExcitation(), original);
}

TEST(MeasurementEngine, DeviceThatDoesNotStartEndsTheMeasurement) {
  Rig rig(256, 128, 128, 256);
  rig.Host.FailToStart = true;
  rig.LogSweep(1024);
  EXPECT_THROW(rig.Engine.StartMeasurement(), EMeasurementError);
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_FALSE(rig.View.Running);
}

TEST(MeasurementEngine, XrunSpoilsTheMeasurement) {
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().SaveResult = true;
  rig.LogSweep(4096);
  rig.Host.OnCalled = [&](const TSingleArray&) {
    if (rig.Host.Calls == 5) NoteDeviceXrun();
  };
  rig.Run();
  ASSERT_EQ(rig.View.Errors.size(), 1u);
  EXPECT_NE(rig.View.Errors[0].find("dropped 1 buffer"), std::string::npos);
  EXPECT_EQ(rig.Finish.Deconvolutions, 0);
  EXPECT_EQ(rig.Finish.Saves, 0);
  EXPECT_FALSE(rig.View.Running);
  EXPECT_FALSE(rig.Engine.Busy());
}

TEST(MeasurementEngine, AChangeOfTheDeviceSpoilsTheTakeAndEndsItAtOnce) {
  struct TCase {
    const char* Title;
    std::function<void()> Change;
    const char* Message;
  };
  const TCase cases[] = {
      {"buffer size", [] { NoteDeviceBufferSizeChange(128); },
       "changed its buffer size during the measurement (from 256 to 128 samples)"},
      {"unsaid buffer size", [] { NoteDeviceBufferSizeChange(0); }, "changed its buffer size"},
      {"rate", [] { NoteDeviceRateChange(44100.0); },
       "changed its sample rate during the measurement (to 44100 Hz)"},
      {"reset", [] { NoteDeviceReset(); }, "asked to be reset"},
  };
  for (const TCase& c : cases) {
    Rig rig(256, 128, 128, 256);
    rig.Engine.Settings().SaveResult = true;
    rig.Engine.Settings().Repetitions = 3;
    rig.LogSweep(65536);
    rig.Host.OnCalled = [&](const TSingleArray&) {
      if (rig.Host.Calls == 50) c.Change();
    };
    const int64_t calls = rig.Run();
    ASSERT_EQ(rig.View.Errors.size(), 1u) << c.Title;
    EXPECT_THAT(rig.View.Errors[0], ::testing::HasSubstr(c.Message)) << c.Title;
    EXPECT_THAT(rig.View.Errors[0], ::testing::HasSubstr("measure again")) << c.Title;
    EXPECT_EQ(rig.Finish.Deconvolutions, 0) << c.Title;
    EXPECT_EQ(rig.Finish.Saves, 0) << c.Title;
    EXPECT_FALSE(rig.Host.Active()) << c.Title;
    EXPECT_FALSE(rig.Engine.Busy()) << c.Title;
    EXPECT_FALSE(rig.View.Running) << c.Title;
    // The change comes during the 51st call; the poll after it ends the
    // measurement, not three repetitions later.
    EXPECT_EQ(calls, 51) << c.Title;
  }
}

TEST(MeasurementEngine, ADeviceThatStopsDeliveringEndsTheMeasurement) {
  // After 20 buffers the device delivers nothing more (a frozen server);
  // the window keeps polling, a second of its clock at a time.
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().SaveResult = true;
  rig.LogSweep(65536);
  TMeasurementEngine::TClock::time_point now{};
  rig.Engine.SetClock([&] { return now; });
  rig.Engine.StartMeasurement();
  int polls = 0;
  while (rig.Engine.Busy() && polls < 100) {
    if (rig.Host.Calls < 20) rig.Host.Call(rig.Engine);
    rig.Engine.Poll();
    now += std::chrono::seconds(1);
    ++polls;
  }
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_FALSE(rig.Host.Active());
  ASSERT_EQ(rig.View.Errors.size(), 1u);
  EXPECT_THAT(rig.View.Errors[0], ::testing::HasSubstr("no buffer for 10 s"));
  EXPECT_EQ(rig.Finish.Deconvolutions + rig.Finish.Saves, 0);
  // The last buffer came at poll 20; the limit passed 11 seconds later.
  EXPECT_EQ(polls, 20 + 11);
}

TEST(MeasurementEngine, ANoiseFreeLoopEndsWhenTheSoundHasDiedAway) {
  // A digital loop measures a noise peak of 0; the envelope then stops at
  // the -144 dB floor: ln(10^(-144/20)) / ln(0.9999) = 165,786 samples after
  // the sound, instead of running to the 60 s of reserved headroom.
  Rig rig(256, 128, 128, 256);
  rig.Engine.Settings().NoiseFloorSeconds = 1;
  rig.LogSweep(4096);
  rig.Run();
  EXPECT_EQ(rig.Engine.NoisePeak(), 0.0f);
  ASSERT_EQ(rig.View.RepetitionLengths.size(), 1u);
  const TFrame length = rig.View.RepetitionLengths[0];
  const double afterSound = std::log(std::pow(10.0, -144.0 / 20.0)) / std::log(0.9999);
  EXPECT_NEAR(static_cast<double>(length - 4096), afterSound, 0.02 * afterSound);
  EXPECT_LT(length, rig.Engine.RecordingCapacity() / 10);
  EXPECT_EQ(rig.Finish.Deconvolutions, 1);
}

TEST(MeasurementEngine, HostThatStopsByItselfEndsTheMeasurement) {
  Rig rig(256, 128, 128, 256);
  rig.LogSweep(4096);
  rig.Host.OnCalled = [&](const TSingleArray&) {
    if (rig.Host.Calls == 5) rig.Host.SetActive(false); // the server went away
  };
  rig.Run();
  EXPECT_FALSE(rig.Engine.Busy());
  EXPECT_EQ(rig.Engine.State(), TMeasurementState::msIdle);
  ASSERT_EQ(rig.View.Errors.size(), 1u);
  EXPECT_NE(rig.View.Errors[0].find("stopped during the measurement"), std::string::npos);
  EXPECT_EQ(rig.Finish.Deconvolutions, 0);
  EXPECT_FALSE(rig.View.Running);
}
