// The quality gate's checks against channels whose figures are known in
// closed form: constant levels for the excitation-to-noise ratio, a unit
// impulse in uniform noise for the peak-to-noise ratio (1 / (A^2 / 3)).
#include "measurement/QualityGate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
constexpr double kRate = 48000;
constexpr TFrame kExcitation = 4800;

// A unit impulse at sample 100 of a second of uniform noise of peak A.
std::vector<float> ImpulseInNoise(float A, uint32_t Seed = 3) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<float> uniform(-A, A);
  std::vector<float> response(48000);
  for (float& x : response)
    x = uniform(random);
  response[100] = 1.0f;
  return response;
}

struct TChannel {
  TChannelQuality Quality;
  std::vector<float> Recording, NoiseFloor, Response;
  TChannelQuality Spans() {
    TChannelQuality q = Quality;
    q.Recording = Recording;
    q.NoiseFloor = NoiseFloor;
    q.Response = Response;
    return q;
  }
};

// A channel that passes every check: peak 0.5, a recording 40 dB above its
// noise floor, a clean response.
TChannel Clean(int32_t Input) {
  TChannel c;
  c.Quality.Input = Input;
  c.Quality.Peak = 0.5f;
  c.Recording.assign(kExcitation + 100, 0.1f);
  c.NoiseFloor.assign(4800, 0.001f);
  c.Response = ImpulseInNoise(1e-5f);
  return c;
}

// The clean response's noise, A^2 / 3, known to the gate, and the 50 ms
// (2400 samples) that end Before samples before its end at a constant level
// Db above it.
void LoudAbove(TChannel& C, double Db, std::ptrdiff_t Before = 0) {
  C.Quality.ResponseNoise = 1e-10 / 3;
  const auto level = static_cast<float>(std::sqrt(1e-10 / 3 * std::pow(10.0, Db / 10)));
  std::fill(C.Response.end() - Before - 2400, C.Response.end() - Before, level);
}

std::vector<TQualityWarning> Check(std::vector<TChannel> Channels) {
  std::vector<TChannelQuality> spans;
  for (TChannel& c : Channels)
    spans.push_back(c.Spans());
  return CheckQuality(spans, kExcitation, kRate, 0);
}

std::vector<std::string> Problems(const std::vector<TQualityWarning>& Warnings) {
  std::vector<std::string> problems;
  for (const TQualityWarning& w : Warnings)
    problems.push_back(std::to_string(w.Input) + " " + QualityProblemName(w.Problem));
  return problems;
}
} // namespace

TEST(QualityGate, EachCheckAtItsThreshold) {
  struct TCase {
    const char* What;
    std::function<void(TChannel&)> Change;
    std::vector<std::string> Problems;
    const char* Text; // in the first warning
  };
  const TCase cases[] = {
      {"clean", [](TChannel&) {}, {}, ""},
      {"one clipped sample",
       [](TChannel& c) {
         c.Quality.Clipped = 1;
         c.Quality.FirstClip = 60000;
       },
       {"2 clipped"},
       "Input 2 clipped 1 time from 1.25 s: lower the output level or the input gain."},
      // Named as the device dialog lists it, beside the number the options take.
      {"named input clipped",
       [](TChannel& c) {
         c.Quality.Name = "Loopback In 3";
         c.Quality.Clipped = 1;
         c.Quality.FirstClip = 60000;
       },
       {"2 clipped"},
       "Input 2 (Loopback In 3) clipped 1 time from 1.25 s: lower the output level or the input "
       "gain."},
      {"clipped early",
       [](TChannel& c) {
         c.Quality.Clipped = 312;
         c.Quality.FirstClip = 24;
       },
       {"2 clipped"},
       "clipped 312 times from 0.5 ms"},
      {"peak just above -80 dBFS", [](TChannel& c) { c.Quality.Peak = 1.01e-4f; }, {}, ""},
      {"peak -90 dBFS",
       [](TChannel& c) { c.Quality.Peak = 3.1623e-5f; },
       {"2 silent"},
       "Input 2 recorded nothing above -80 dBFS (its peak was -90.0 dBFS)"},
      {"digital silence",
       [](TChannel& c) { c.Quality.Peak = 0; },
       {"2 silent"},
       "only digital silence"},
      // 0.1 / 0.0125 is 18.1 dB; 0.1 / 0.009 is 20.9 dB.
      {"ENR 18.1 dB",
       [](TChannel& c) { c.NoiseFloor.assign(4800, 0.0125f); },
       {"2 low_enr"},
       "heard the excitation only 18.1 dB above its noise floor"},
      {"ENR 20.9 dB", [](TChannel& c) { c.NoiseFloor.assign(4800, 0.009f); }, {}, ""},
      // The recording past the excitation does not count.
      {"loud after the excitation",
       [](TChannel& c) {
         c.NoiseFloor.assign(4800, 0.0125f);
         c.Recording.resize(kExcitation + 48000, 1.0f);
       },
       {"2 low_enr"},
       "18.1 dB"},
      {"no noise phase",
       [](TChannel& c) {
         c.NoiseFloor.clear();
         c.Recording.assign(kExcitation, 1e-3f);
       },
       {},
       ""},
      // 1 / (A^2 / 3): A = 0.3 gives 15.2 dB, A = 0.1 gives 24.8 dB.
      {"PNR 15 dB",
       [](TChannel& c) { c.Response = ImpulseInNoise(0.3f); },
       {"2 no_response"},
       "Input 2 shows no response above its noise (PNR 15."},
      {"no response at all",
       [](TChannel& c) { c.Response.assign(48000, 0.0f); },
       {"2 no_response"},
       "(no peak,"},
      {"no deconvolution", [](TChannel& c) { c.Response.clear(); }, {}, ""},
      // The end's mean square against the noise's, over kEndWindowSeconds.
      {"ends 10.5 dB above its noise",
       [](TChannel& c) { LoudAbove(c, 10.5); },
       {"2 unfinished"},
       "Input 2's response ends 10.5 dB above its noise (10.0 dB at most): it was cut before "
       "its sound had died away."},
      {"ends 9.5 dB above its noise", [](TChannel& c) { LoudAbove(c, 9.5); }, {}, ""},
      {"ends in its noise", [](TChannel& c) { c.Quality.ResponseNoise = 1e-10 / 3; }, {}, ""},
      {"loud only before its last 50 ms", [](TChannel& c) { LoudAbove(c, 30, 2400); }, {}, ""},
      {"noise unknown",
       [](TChannel& c) {
         LoudAbove(c, 30);
         c.Quality.ResponseNoise = NAN;
       },
       {},
       ""},
      // Without any noise there is no INR, and nothing to fault.
      {"an impulse in digital silence",
       [](TChannel& c) {
         c.Response.assign(48000, 0.0f);
         c.Response[100] = 1.0f;
       },
       {},
       ""},
      {"a reference is checked for clipping and silence only",
       [](TChannel& c) {
         c.Quality.Reference = true;
         c.NoiseFloor.assign(4800, 0.1f);
         c.Response = ImpulseInNoise(0.3f);
       },
       {},
       ""},
      {"a silent channel is not checked further",
       [](TChannel& c) {
         c.Quality.Peak = 1e-6f;
         c.Response = ImpulseInNoise(0.3f);
       },
       {"2 silent"},
       ""},
  };
  for (const TCase& c : cases) {
    TChannel channel = Clean(2);
    c.Change(channel);
    const std::vector<TQualityWarning> warnings = Check({channel});
    EXPECT_EQ(Problems(warnings), c.Problems) << c.What;
    if (!warnings.empty()) {
      EXPECT_THAT(warnings.front().Text, HasSubstr(c.Text)) << c.What;
    }
  }
}

// A response that decays over too little range before the noise: an
// exponentially decaying noise 30 dB above a floor gives an INR near 30 dB.
TEST(QualityGate, ShortDecayRangeIsALowImpulseToNoiseRatio) {
  std::mt19937 random(9);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  const auto decay = [&](double RangeDb) {
    std::vector<float> response(96000);
    const double floor = std::pow(10.0, -RangeDb / 20);
    for (std::size_t i = 0; i < response.size(); ++i)
      response[i] = static_cast<float>(
          gauss(random) * (std::pow(10.0, -3.0 * static_cast<double>(i) / 24000.0) + floor));
    return response;
  };
  for (const auto& [range, low] : {std::pair{30.0, true}, std::pair{60.0, false}}) {
    TChannel channel = Clean(1);
    channel.Response = decay(range);
    const TResponseRatios ratios = ResponseRatios(channel.Response, kRate);
    std::printf("decay over %.0f dB: INR %.1f dB\n", range, ratios.InrDb);
    EXPECT_NEAR(ratios.InrDb, range, 6.0) << range;
    const std::vector<TQualityWarning> warnings = Check({channel});
    EXPECT_EQ(Problems(warnings),
              low ? std::vector<std::string>{"1 low_inr"} : std::vector<std::string>{})
        << range;
    if (low) {
      EXPECT_THAT(warnings.front().Text, HasSubstr("(INR; T20 needs 35.0 dB)"));
    }
  }
}

// A unit impulse in uniform noise of peak A: the PNR is 1 / (A^2 / 3).
TEST(QualityGate, PeakToNoiseRatioOfAnImpulseInNoise) {
  for (const float a : {0.3f, 0.1f, 0.01f, 0.001f}) {
    const double expected = 10 * std::log10(3.0 / (static_cast<double>(a) * a));
    EXPECT_NEAR(ResponseRatios(ImpulseInNoise(a), kRate).PnrDb, expected, 0.3) << a;
  }
  std::vector<float> alone(4800, 0.0f);
  alone[10] = 0.5f;
  EXPECT_EQ(ResponseRatios(alone, kRate).PnrDb, INFINITY) << "no noise at all";
}

// Every channel is checked, in order, with its own input's name.
TEST(QualityGate, WarningsFollowTheChannels) {
  TChannel quiet = Clean(5), loud = Clean(0), fine = Clean(3);
  quiet.Quality.Peak = 0;
  loud.Quality.Clipped = 3;
  loud.Quality.FirstClip = 0;
  EXPECT_EQ(Problems(Check({quiet, fine, loud})),
            (std::vector<std::string>{"5 silent", "0 clipped"}));
}
