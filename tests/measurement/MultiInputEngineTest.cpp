// The engine with several inputs from one excitation: each recorded from the
// same buffer calls, each phase per channel, the level-based end waiting
// for the slowest channel, and the statistics the quality gate reads.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "MultiInputTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

using ::testing::ElementsAre;

namespace {
constexpr int32_t kBuffer = 64;
constexpr int32_t kLatency = 128; // 40 + 88 reported, as each path's base delay

struct Rig {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime;
  TMultiInputTestHost Host;
  TRecordingView View;
  TRecordingFinish Finish{View};
  TMeasurementEngine Engine{Host, SweepTime, TimeDomain, NoiseFloorTime};

  explicit Rig(std::vector<TInputPath> Paths, TFrame Size = 4096)
      : Host(kBuffer, 44100, 40, 88, std::move(Paths)) {
    for (TTimeDomain* d : {&SweepTime, &TimeDomain, &NoiseFloorTime}) {
      d->SetMaximumTime(8192);
      d->Channels().Add();
    }
    SweepTime.SetMaximumTime(Size);
    GenerateLogSweep(SweepTime.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    Engine.SetView(&View);
    Engine.SetFinishStep(&Finish);
    Engine.Settings().NoiseFloorSeconds = 0;
    Engine.Settings().MaximumLengthSeconds = 0;
  }
  void Run(std::vector<int32_t> Inputs) {
    Engine.Settings().Inputs = std::move(Inputs);
    Engine.StartMeasurement();
    RunMultiInputMeasurement(Engine, Host);
    ASSERT_FALSE(Engine.Busy());
  }
  const TSingleArray& Excitation() const { return SweepTime.Channels().Items(0).ChannelData; }
  const TSingleArray& Recording(int32_t C) const {
    return TimeDomain.Channels().Items(C).ChannelData;
  }
};

// A tone that rings on, decaying by 60 dB in Seconds, from time Start on.
std::function<float(int64_t)> Ringing(int64_t Start, double Seconds, float Level) {
  return [=](int64_t t) {
    if (t < Start) return 0.0f;
    const double s = static_cast<double>(t - Start) / 44100.0;
    return static_cast<float>(Level * std::pow(10.0, -3.0 * s / Seconds) *
                              std::sin(2 * M_PI * 1000.0 * s));
  };
}
} // namespace

// Each channel holds its own path's answer to the same excitation: the gain
// times the excitation, as late as its path is longer than the latency. The
// channels follow the order of the inputs chosen.
TEST(MultiInputEngine, EachInputIsRecordedFromTheSameBufferCalls) {
  const std::vector<TInputPath> paths{{1.0f, kLatency, {}},
                                      {0.5f, kLatency + 3, {}},
                                      {-0.25f, kLatency + 10, {}},
                                      {0.0f, kLatency, {}}};
  Rig rig(paths);
  const std::vector<int32_t> inputs{2, 0, 3, 1};
  rig.Run(inputs);
  ASSERT_EQ(rig.TimeDomain.Channels().Count(), 4);
  ASSERT_EQ(rig.NoiseFloorTime.Channels().Count(), 4);
  EXPECT_EQ(rig.Engine.RecordedInputs(), inputs);
  for (int32_t c = 0; c < 4; ++c) {
    const TInputPath& path = paths[static_cast<std::size_t>(inputs[static_cast<std::size_t>(c)])];
    const int32_t late = path.Delay - kLatency;
    const TSingleArray& recording = rig.Recording(c);
    ASSERT_GE(recording.size(), 4096u + late);
    // Powers of two scale floats exactly.
    for (int32_t i = 0; i < 4096 + late; ++i) {
      const float expected =
          i < late ? 0.0f : path.Gain * rig.Excitation()[static_cast<std::size_t>(i - late)];
      ASSERT_EQ(recording[static_cast<std::size_t>(i)], expected)
          << "channel " << c << ", sample " << i;
    }
    EXPECT_TRUE(rig.TimeDomain.Channels().Items(c).Visible());
    EXPECT_EQ(rig.Engine.Take().Channels[static_cast<std::size_t>(c)].Input,
              inputs[static_cast<std::size_t>(c)]);
  }
  EXPECT_THAT(rig.Engine.Take().Results, ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(rig.Engine.Take().Reference, -1);
  EXPECT_EQ(rig.Engine.AlignedBy(), kLatency);
}

// The repetition ends where the slowest channel has decayed: as long as,
// and with the same samples as, that channel alone would record. The quick
// one is recorded in full meanwhile: every sample its input held, though
// its envelope has long fallen below its noise peak (a channel stopping at
// its own fall would leave the rest of each buffer unwritten).
TEST(MultiInputEngine, RepetitionEndsWhenTheSlowestChannelHasDecayed) {
  constexpr float kQuiet = 1e-5f; // below the -80 dBFS noise peak
  const auto paths = [] {
    return std::vector<TInputPath>{{1.0f, kLatency, [](int64_t) { return kQuiet; }},
                                   {0.0f, kLatency, Ringing(20000, 3.0, 0.5f)}};
  };
  Rig quick(paths()), slow(paths()), both(paths());
  quick.Run({0});
  slow.Run({1});
  both.Run({0, 1});
  const TFrame length = slow.TimeDomain.MaximumTime();
  EXPECT_GT(length, quick.TimeDomain.MaximumTime() + 20000);
  EXPECT_EQ(both.TimeDomain.MaximumTime(), length);
  EXPECT_EQ(both.Recording(1), slow.Recording(0));
  // All but the last call, which ends at the sample where the slow one fell.
  const TSingleArray& recorded = both.Recording(0);
  for (TFrame i = 0; i < length - kBuffer; ++i) {
    const float expected =
        i < 4096 ? 1.0f * both.Excitation()[static_cast<std::size_t>(i)] + kQuiet : kQuiet;
    ASSERT_EQ(recorded[static_cast<std::size_t>(i)], expected) << i;
  }
}

// Each channel's noise floor is its own input's; its peak and mean are its
// own, and its level-based end compares with its own peak.
TEST(MultiInputEngine, NoiseFloorIsMeasuredPerChannel) {
  const auto noise = [](float Amplitude, uint32_t Seed) {
    return [Amplitude, Seed](int64_t t) {
      uint32_t x = static_cast<uint32_t>(t) * 2654435761u ^ Seed;
      x = x * 1664525u + 1013904223u;
      return Amplitude * static_cast<float>((x >> 8) * (2.0 / 16777216.0) - 1.0);
    };
  };
  const std::vector<float> amplitudes{0.001f, 0.01f, 0.0001f};
  std::vector<TInputPath> paths;
  for (std::size_t c = 0; c < amplitudes.size(); ++c)
    paths.push_back({1.0f, kLatency, noise(amplitudes[c], static_cast<uint32_t>(c + 1))});
  Rig rig(paths);
  rig.Engine.Settings().NoiseFloorSeconds = 1;
  rig.Run({0, 1, 2});
  const TTake& take = rig.Engine.Take();
  ASSERT_EQ(take.Channels.size(), 3u);
  // ceil(44100 / 64) calls of 64 samples.
  ASSERT_EQ(rig.NoiseFloorTime.MaximumTime(), 690 * 64);
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(take.Channels[c].NoisePeak, amplitudes[c], amplitudes[c] * 1e-2) << c;
    // The mean magnitude of uniform noise of peak a is a / 2.
    EXPECT_NEAR(take.Channels[c].NoiseMean, amplitudes[c] / 2, amplitudes[c] * 0.03) << c;
    const TSingleArray& floor =
        rig.NoiseFloorTime.Channels().Items(static_cast<int32_t>(c)).ChannelData;
    for (int64_t t = 0; t < 1000; ++t)
      ASSERT_EQ(floor[static_cast<std::size_t>(t)], paths[c].Source(t)) << c << " at " << t;
  }
  EXPECT_EQ(rig.Engine.NoisePeak(), take.Channels[0].NoisePeak);
}

// Repetitions average every channel with the same weights.
TEST(MultiInputEngine, RepetitionsAverageEveryChannel) {
  Rig rig({{1.0f, kLatency, {}}, {0.5f, kLatency + 1, {}}});
  rig.Engine.Settings().Repetitions = 3;
  rig.Run({0, 1});
  EXPECT_EQ(rig.Engine.Repetition(), 3);
  EXPECT_EQ(rig.Engine.Take().Repetitions, 3);
  for (int32_t i = 1; i < 4096; ++i) {
    const float x = rig.Excitation()[static_cast<std::size_t>(i)];
    ASSERT_NEAR(rig.Recording(0)[static_cast<std::size_t>(i)], x, 1e-6f) << i;
    ASSERT_NEAR(rig.Recording(1)[static_cast<std::size_t>(i)],
                0.5f * rig.Excitation()[static_cast<std::size_t>(i - 1)], 1e-6f)
        << i;
  }
}

// What the audio thread counts for the gate: samples at full scale with the
// first one's position, and the peak, per channel and over all repetitions.
TEST(MultiInputEngine, ClippedSamplesAndPeaksAreCountedPerChannel) {
  const auto spikes = [](std::vector<int64_t> At, float Level) {
    return [At, Level](int64_t t) {
      for (int64_t a : At)
        if (t == a) return Level;
      return 0.0f;
    };
  };
  // The paths' sound is silence: the spikes alone reach the inputs.
  Rig rig({{0.0f, kLatency, spikes({kLatency + 700, kLatency + 300}, 1.0f)},
           {0.0f, kLatency, spikes({kLatency + 900}, -0.75f)},
           {0.0f, kLatency, spikes({kLatency + 100}, -1.0f)}});
  rig.Engine.Settings().Repetitions = 1;
  rig.Run({0, 1, 2});
  const TTake& take = rig.Engine.Take();
  ASSERT_EQ(take.Channels.size(), 3u);
  EXPECT_EQ(take.Channels[0].Clipped, 2);
  EXPECT_EQ(take.Channels[0].FirstClip, 300);
  EXPECT_EQ(take.Channels[0].Peak, 1.0f);
  EXPECT_EQ(take.Channels[1].Clipped, 0);
  EXPECT_EQ(take.Channels[1].FirstClip, -1);
  EXPECT_EQ(take.Channels[1].Peak, 0.75f);
  EXPECT_EQ(take.Channels[2].Clipped, 1);
  EXPECT_EQ(take.Channels[2].FirstClip, 100);
}

// With a timing reference the recording starts with the excitation: the
// reported latencies and the additional latency no longer align it.
TEST(MultiInputEngine, AReferenceRecordsFromTheExcitationsStart) {
  struct TCase {
    std::vector<int32_t> Inputs;
    int32_t Reference;
    bool Keep;
    std::vector<int32_t> Recorded, Results;
    int32_t ReferenceChannel;
  };
  const TCase cases[] = {
      {{0, 1}, 2, false, {0, 1, 2}, {0, 1}, 2},
      {{0, 1}, 2, true, {0, 1, 2}, {0, 1, 2}, 2},
      {{2, 0, 1}, 2, false, {2, 0, 1}, {1, 2}, 0},
      {{2, 0, 1}, 2, true, {2, 0, 1}, {1, 2, 0}, 0},
  };
  for (const TCase& c : cases) {
    Rig rig({{0.5f, kLatency + 7, {}}, {0.25f, kLatency + 7, {}}, {1.0f, kLatency + 7, {}}});
    rig.Engine.Settings().AdditionalLatency = 999;
    rig.Engine.Settings().ReferenceInput = c.Reference;
    rig.Engine.Settings().KeepReference = c.Keep;
    rig.Run(c.Inputs);
    EXPECT_EQ(rig.Engine.TotalLatency(), kLatency + 999);
    EXPECT_EQ(rig.Engine.AlignedBy(), 0);
    EXPECT_EQ(rig.Engine.RecordedInputs(), c.Recorded);
    EXPECT_EQ(rig.Engine.Take().Results, c.Results);
    EXPECT_EQ(rig.Engine.Take().Reference, c.ReferenceChannel);
    EXPECT_EQ(rig.Engine.Take().AlignedBy, 0);
    // The reference's channel: the excitation, the whole path's delay late.
    const TSingleArray& reference = rig.Recording(c.ReferenceChannel);
    for (int32_t i = 0; i < 4096 + kLatency + 7; ++i)
      ASSERT_EQ(reference[static_cast<std::size_t>(i)],
                i < kLatency + 7 ? 0.0f
                                 : rig.Excitation()[static_cast<std::size_t>(i - kLatency - 7)])
          << i;
  }
}

// Choices that cannot give a recording are refused before anything starts.
TEST(MultiInputEngine, InputChoicesThatCannotBeRecordedAreRefused) {
  struct TCase {
    std::vector<int32_t> Inputs;
    int32_t Reference;
    bool Deconvolve;
    const char* Message;
  };
  const TCase cases[] = {
      {{0, 1, 0}, -1, true, "Input 0 is chosen twice"},
      {{0, -2}, -1, true, "Input -2 does not exist"},
      {{1}, 1, true, "both the only input and the timing reference"},
      {{0}, 1, false, "switch on the deconvolution"},
  };
  for (const TCase& c : cases) {
    Rig rig({{1.0f, kLatency, {}}, {1.0f, kLatency, {}}});
    rig.Engine.Settings().Inputs = c.Inputs;
    rig.Engine.Settings().ReferenceInput = c.Reference;
    rig.Engine.Settings().UseDeconvolution = c.Deconvolve;
    try {
      rig.Engine.StartMeasurement();
      ADD_FAILURE() << c.Message << ": started";
    } catch (const EMeasurementError& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr(c.Message));
    }
    EXPECT_FALSE(rig.Engine.Busy());
    EXPECT_FALSE(rig.Host.Active());
  }
}

// The containers follow the inputs: channels come and go at the end, the
// first keeps what the window gave it, and every channel past the eighth
// gets a colour of its own, so that a chart shows them all.
TEST(MultiInputEngine, ContainersHoldAChannelPerRecordedInput) {
  std::vector<TInputPath> paths(12, TInputPath{1.0f, kLatency, {}});
  Rig rig(paths, 1024);
  rig.TimeDomain.Channels().Items(0).SetDisplayName("Time");
  rig.TimeDomain.Channels().Items(0).SetColor(0x0000FF);
  std::vector<int32_t> all(12);
  for (int32_t c = 0; c < 12; ++c)
    all[static_cast<std::size_t>(c)] = c;
  rig.Run(all);
  ASSERT_EQ(rig.TimeDomain.Channels().Count(), 12);
  EXPECT_EQ(rig.TimeDomain.Channels().Items(0).DisplayName(), "Time");
  EXPECT_EQ(rig.TimeDomain.Channels().Items(0).Color(), 0x0000FF);
  std::vector<TColor32> colours;
  for (int32_t c = 0; c < 12; ++c) {
    const TTimeDomainChannel& channel = rig.TimeDomain.Channels().Items(c);
    EXPECT_GT(channel.Alpha(), 0) << c;
    EXPECT_EQ(Length(channel.ChannelData), rig.TimeDomain.MaximumTime()) << c;
    colours.push_back(channel.Color32());
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end()) << "distinct colours";

  rig.Run({3});
  EXPECT_EQ(rig.TimeDomain.Channels().Count(), 1);
  EXPECT_EQ(rig.NoiseFloorTime.Channels().Count(), 1);
  EXPECT_EQ(rig.TimeDomain.Channels().Items(0).DisplayName(), "Time");
  EXPECT_THAT(rig.Engine.RecordedInputs(), ElementsAre(3));
}

// Several outputs in one take, each from its own start: input c hears
// output c, so channel c holds the excitation from output c's start on,
// and the take lasts until the last output has played it. An output named
// twice hears the sum.
TEST(MultiInputEngine, ThePlaybackPlaysEachOutputFromItsOwnStart) {
  const std::vector<TInputPath> paths{
      {1.0f, kLatency, {}, 0}, {1.0f, kLatency, {}, 1}, {1.0f, kLatency, {}, 2}};
  Rig rig(paths, 2048);
  const TFrame starts[3] = {0, 700, 1500};
  // Output 2 plays the excitation twice, 37 samples apart.
  rig.Engine.Settings().Playback = {{0, starts[0]}, {1, starts[1]}, {2, starts[2]}, {2, 1537}};
  rig.Run({0, 1, 2});
  const TSingleArray& e = rig.Excitation();
  ASSERT_GE(rig.TimeDomain.MaximumTime(), 1537 + 2048);
  for (int32_t c = 0; c < 3; ++c) {
    const TSingleArray& recording = rig.Recording(c);
    for (TFrame i = 0; i < 1537 + 2048; ++i) {
      const TFrame at = i - starts[c];
      float expected = at >= 0 && at < 2048 ? e[static_cast<std::size_t>(at)] : 0.0f;
      if (c == 2 && i >= 1537 && i < 1537 + 2048) expected += e[static_cast<std::size_t>(i - 1537)];
      ASSERT_EQ(recording[static_cast<std::size_t>(i)], expected)
          << "channel " << c << ", sample " << i;
    }
  }
  EXPECT_EQ(rig.Engine.Take().Output, 0);
}

// A playback with a negative output or start is refused before the take.
TEST(MultiInputEngine, APlaybackRefusesNegativeOutputsAndStarts) {
  Rig rig({{1.0f, kLatency, {}, 0}});
  for (const TPlayedOutput& played : {TPlayedOutput{-1, 0}, TPlayedOutput{0, -5}}) {
    rig.Engine.Settings().Playback = {played};
    EXPECT_THROW(rig.Engine.StartMeasurement(), EMeasurementError);
    EXPECT_FALSE(rig.Engine.Busy());
  }
}

// A later take of a run measures no noise: it keeps the noise peak (the
// level its repetitions end at) and mean its first take measured.
TEST(MultiInputEngine, ALaterTakeCarriesTheNoiseOfTheFirst) {
  Rig rig({{1.0f, kLatency, {}, 0}, {0.5f, kLatency, {}, 0}});
  TChannelTake first, second;
  first.NoisePeak = 0.01f;
  first.NoiseMean = 0.002f;
  second.NoisePeak = 0.003f;
  second.NoiseMean = 0.0005f;
  rig.Engine.Settings().CarriedNoise = {first, second};
  rig.Run({0, 1});
  ASSERT_EQ(rig.Engine.Take().Channels.size(), 2u);
  EXPECT_EQ(rig.Engine.Take().Channels[0].NoisePeak, 0.01f);
  EXPECT_EQ(rig.Engine.Take().Channels[0].NoiseMean, 0.002f);
  EXPECT_EQ(rig.Engine.Take().Channels[1].NoisePeak, 0.003f);
  // A carried peak 40 dB above the default ends the take sooner than the
  // default -80 dBFS would.
  const TFrame carried = rig.TimeDomain.MaximumTime();
  rig.Engine.Settings().CarriedNoise.clear();
  rig.Run({0, 1});
  EXPECT_LT(carried, rig.TimeDomain.MaximumTime());
}
