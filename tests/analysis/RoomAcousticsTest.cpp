// The room analysis against closed forms. Each case is a decay time T, a
// noise floor (re the response's peak) and a rate; together they cover each
// value of each with each other's once.
//  - Broadband: random signs under an exponential, whose squared response is
//    the exponential itself, so every figure has its closed form: T20, T30
//    within 2 %, EDT within 5 %, C80 = 10 lg(e^(13.82 0.08 / T) - 1) within
//    0.2 dB, D50 = 1 - e^(-13.82 0.05 / T) within 0.01, Ts = T / 13.82
//    within 2 ms.
//  - Bands: a warble tone per band (DecaySignals.h), each band with its own
//    T (falling gently with frequency, as in rooms), checked band by band.
// In both, a decay figure is there exactly when the band's INR supports it,
// and the INR is the band's signal-to-noise ratio, known from the noise's
// level and the band's width.
#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DecaySignals.h"
#include "analysis/BandFilter.h"
#include "analysis/FigureValidity.h"
#include "analysis/ParallelFor.h"
#include "analysis/RoomAcoustics.h"

namespace {
struct TClosedCase {
  const char* Name;
  double T, NoiseDb, Rate;
};

const TClosedCase kCases[] = {
    {"T0_3_noise40_44k1", 0.3, -40, 44100}, {"T0_3_noise60_48k", 0.3, -60, 48000},
    {"T0_3_noise80_96k", 0.3, -80, 96000},  {"T1_noise40_48k", 1, -40, 48000},
    {"T1_noise60_96k", 1, -60, 96000},      {"T1_noise80_44k1", 1, -80, 44100},
    {"T3_noise40_96k", 3, -40, 96000},      {"T3_noise60_44k1", 3, -60, 44100},
    {"T3_noise80_48k", 3, -80, 48000},
};

constexpr double kStartS = 0.02;

// Long enough for the slowest decay to sink 20 dB into the noise, with a
// second of noise after it, and for the lowest bands' filters.
double ResponseLength(double LongestT, double NoiseDb) {
  return std::max(2.5, LongestT * (20 - NoiseDb) / 60 + 1);
}

// T of a band: 1.4 T at 25 Hz down to 0.74 T at 20 kHz.
double BandT(double T, const TOctaveBand& Band) {
  return Band.Broadband() ? T : T * std::pow(Band.CenterHz / 1000, -0.1);
}

double Ratio(const TRoomFigure& Figure, double Expected) {
  return *Figure.Value / Expected - 1;
}

// Each decay time: missing, for its INR, exactly when the INR is below what
// it needs; where it is there and the INR clears that by Margin dB, within
// Tolerance of T. (Closer to the limit, the noise alone scatters a single
// response's decay time by several per cent in a narrow band: sigma about
// 4 % at INR 35 dB in a third octave of T = 0.3 s, whatever the method.)
void ExpectDecayTimes(const TBandFigures& B, double T, double Margin, const std::string& Where) {
  ASSERT_TRUE(B.Inr.Value) << Where;
  const double inr = *B.Inr.Value;
  const std::pair<const TRoomFigure*, TDecayRange> decays[] = {
      {&B.Edt, kEdtRange}, {&B.T20, kT20Range}, {&B.T30, kT30Range}};
  for (const auto& [figure, range] : decays) {
    const std::string what = Where + " " + range.Name + " (INR " + std::to_string(inr) + ")";
    if (inr < range.MinInrDb) {
      EXPECT_FALSE(figure->Value) << what;
      EXPECT_THAT(figure->Missing, testing::HasSubstr("INR")) << what;
      continue;
    }
    ASSERT_TRUE(figure->Value) << what << ": " << figure->Missing;
    const double tolerance = range.MinInrDb == kEdtRange.MinInrDb ? 0.05 : 0.02;
    if (inr >= range.MinInrDb + Margin) {
      EXPECT_NEAR(Ratio(*figure, T), 0, tolerance) << what;
    }
  }
}

void ExpectEnergyFigures(const TBandFigures& B, double T, const std::string& Where) {
  ASSERT_TRUE(B.C80.Value && B.D50.Value && B.Ts.Value) << Where;
  EXPECT_NEAR(*B.C80.Value, ClosedC80(T), 0.2) << Where << " C80";
  EXPECT_NEAR(*B.D50.Value, ClosedD50(T), 0.01) << Where << " D50";
  EXPECT_NEAR(*B.Ts.Value, ClosedTs(T), 0.002) << Where << " Ts";
}

class RoomClosedForms : public testing::TestWithParam<TClosedCase> {};
} // namespace

TEST_P(RoomClosedForms, BroadbandDecayingNoise) {
  const TClosedCase& c = GetParam();
  std::vector<float> h =
      DecayingSignNoise(c.Rate, c.T, ResponseLength(c.T, c.NoiseDb), kStartS, 11);
  AddNoise(h, c.NoiseDb, 12);
  const TRoomAnalysis a = AnalyzeRoom(h, c.Rate, {TBandSet::bsBroadband});
  ASSERT_EQ(a.Bands.size(), 1u);
  const TBandFigures& b = a.Bands[0];
  EXPECT_EQ(a.Onset, std::llround(kStartS * c.Rate) - 1);
  // Peak 1 over noise energy 10^(NoiseDb / 10); the decay curve meets the
  // noise as far below its start.
  ASSERT_TRUE(b.Pnr.Value && b.Inr.Value);
  EXPECT_NEAR(*b.Pnr.Value, -c.NoiseDb, 1);
  EXPECT_NEAR(*b.Inr.Value, -c.NoiseDb, 1);
  ExpectDecayTimes(b, c.T, 0, "broadband");
  ExpectEnergyFigures(b, c.T, "broadband");
  EXPECT_THAT(b.Warnings, testing::Each(testing::Not(testing::HasSubstr("rings"))));
}

TEST_P(RoomClosedForms, BandsOfWarbleTones) {
  const TClosedCase& c = GetParam();
  for (const TBandSet set : {TBandSet::bsOctave, TBandSet::bsThirdOctave}) {
    std::vector<TOctaveBand> bands;
    for (const TOctaveBand& band : NominalBands(set))
      if (band.UpperHz < c.Rate / 2) bands.push_back(band);
    const auto t = [&](const TOctaveBand& Band) { return BandT(c.T, Band); };
    std::vector<float> h =
        DecayingWarbles(bands, c.Rate, t, ResponseLength(t(bands.front()), c.NoiseDb), kStartS);
    const double deviation = AddNoise(h, c.NoiseDb, 13);
    const TRoomAnalysis a = AnalyzeRoom(h, c.Rate, {set});
    ASSERT_GE(a.Bands.size(), bands.size()) << "every generated band is analysed";
    for (const TBandFigures& b : a.Bands) {
      if (b.Band.Broadband()) continue;
      const double bandT = t(b.Band);
      std::ostringstream where;
      where << b.Band.Label << " (1/" << b.Band.Fraction << ", T " << bandT << " s)";
      const bool flagged = !b.Warnings.empty() && b.Warnings[0].find("rings") != std::string::npos;
      const double bandwidth = b.Band.UpperHz - b.Band.LowerHz;
      EXPECT_EQ(flagged, bandwidth * bandT < kMinBandwidthDecayProduct) << where.str();
      // A tone's start and its swing through the filter's skirts move its
      // band's figures more than a diffuse decay's (which the flag is set
      // for): its closed forms hold where the filter rings for less than a
      // quarter of the decay.
      if (b.FilterRingS > bandT / 4) continue;
      // The tone's mean square 1/2 over the noise in the band, energy
      // deviation^2 * 2 B / rate: within 1 dB, and the three standard
      // deviations, 3 / sqrt(B W), of a noise energy measured over the W = 1 s
      // of noise the response ends with.
      const double snr = 10 * std::log10(0.5 * c.Rate / (2 * bandwidth * deviation * deviation));
      ASSERT_TRUE(b.Inr.Value) << where.str();
      EXPECT_NEAR(*b.Inr.Value, snr, 1 + 10 * std::log10(1 + 3 / std::sqrt(bandwidth)))
          << where.str();
      ExpectDecayTimes(b, bandT, 10, where.str());
      // Early energies where the filter delays the band's sound by under
      // 1.5 ms (bands at least 700 Hz wide) and the late energy, from 80 ms
      // on, starts 20 dB above where the decay meets the noise.
      if (bandwidth >= 700 && *b.Inr.Value >= 60 * 0.08 / bandT + 20)
        ExpectEnergyFigures(b, bandT, where.str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomClosedForms, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TClosedCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(RoomAcoustics, NoiseOnlyGivesNoDecayFigures) {
  std::mt19937 random(21);
  std::normal_distribution<float> gauss(0, 0.1f);
  std::vector<float> noise(96000);
  for (float& x : noise)
    x = gauss(random);
  const TRoomAnalysis a = AnalyzeRoom(noise, 48000, {TBandSet::bsOctave});
  ASSERT_GT(a.Bands.size(), 5u);
  for (const TBandFigures& b : a.Bands) {
    for (const TRoomFigure* figure :
         {&b.Edt, &b.T20, &b.T30, &b.C50, &b.C80, &b.D50, &b.Ts, &b.Inr}) {
      EXPECT_FALSE(figure->Value) << b.Band.Label;
      EXPECT_THAT(figure->Missing, testing::HasSubstr("noise only")) << b.Band.Label;
    }
    EXPECT_TRUE(b.Pnr.Value) << b.Band.Label;
    EXPECT_THAT(b.Warnings,
                testing::Contains(testing::StartsWith("EDT, T20, T30, C50, C80, D50, Ts, INR: no "
                                                      "decay above the noise")))
        << b.Band.Label;
  }
}

// A single impulse (a loopback, say): in every band its energy is centred
// on time zero, where the band filter's delay puts it back (to two samples, and
// to the 1 % of the filter's energy that lies beyond its span, about
// 0.03 / B seconds); the decay is too fast for any decay time and the energy
// all early, except in bands flagged because their filter's own ringing is
// all there is to see.
TEST(RoomAcoustics, AnImpulseIsAllEarlyAndCentredOnTimeZero) {
  std::vector<float> h(96000, 0.0f);
  h[48000] = 1;
  AddNoise(h, -100, 51);
  for (const TBandSet set : {TBandSet::bsOctave, TBandSet::bsThirdOctave}) {
    const TRoomAnalysis a = AnalyzeRoom(h, 48000, {set});
    ASSERT_GT(a.Bands.size(), 10u);
    for (const TBandFigures& b : a.Bands) {
      const double bandwidth = b.Band.Broadband() ? 24000 : b.Band.UpperHz - b.Band.LowerHz;
      const bool flagged = !b.Warnings.empty() && b.Warnings[0].find("rings") != std::string::npos;
      ASSERT_TRUE(b.Ts.Value && b.D50.Value) << b.Band.Label << ": " << b.Ts.Missing;
      EXPECT_NEAR(*b.Ts.Value, 0, 2.5 / 48000 + 0.03 / bandwidth) << b.Band.Label;
      if (flagged) continue;
      EXPECT_FALSE(b.Edt.Value || b.T20.Value || b.T30.Value) << b.Band.Label;
      EXPECT_THAT(b.Edt.Missing, testing::HasSubstr("shorter than")) << b.Band.Label;
      EXPECT_GT(*b.D50.Value, 0.99) << b.Band.Label;
      EXPECT_THAT(b.C80.Missing, testing::HasSubstr("meets the noise within 80 ms"))
          << b.Band.Label;
    }
  }
}

TEST(RoomAcoustics, SilenceGivesNoFigures) {
  const std::vector<float> silence(48000, 0.0f);
  const TRoomAnalysis a = AnalyzeRoom(silence, 48000, {TBandSet::bsThirdOctave});
  ASSERT_FALSE(a.Bands.empty());
  EXPECT_THAT(a.Warnings, testing::Contains(testing::HasSubstr("silent")));
  for (const TBandFigures& b : a.Bands)
    EXPECT_FALSE(b.Edt.Value || b.C80.Value || b.Pnr.Value || b.Inr.Value) << b.Band.Label;
}

// Bands stop below Nyquist and where a response is too short for their
// filters to ring out in; the broadband response always comes first.
TEST(RoomAcoustics, BandsFitTheRateAndTheLength) {
  const auto labels = [](TBandSet Set, double Rate, double Seconds) {
    std::vector<std::string> l;
    for (const TOctaveBand& b : AnalysableBands(Set, Rate, std::llround(Seconds * Rate)))
      l.push_back(b.Label);
    return l;
  };
  const std::vector<std::string> at44 = labels(TBandSet::bsThirdOctave, 44100, 5);
  EXPECT_EQ(at44.front(), "broadband");
  EXPECT_EQ(at44[1], "25");
  EXPECT_EQ(at44.back(), "16k");
  EXPECT_EQ(labels(TBandSet::bsThirdOctave, 48000, 5).back(), "20k");
  EXPECT_EQ(labels(TBandSet::bsOctave, 44100, 5).back(), "8k");
  EXPECT_EQ(labels(TBandSet::bsOctave, 48000, 5).back(), "16k");
  EXPECT_EQ(labels(TBandSet::bsThirdOctave, 8000, 5).back(), "3.15k");
  // The 25 Hz third octave's filter rings for 1.1 s: it needs 2.2 s.
  EXPECT_EQ(labels(TBandSet::bsThirdOctave, 48000, 2.3)[1], "25");
  EXPECT_EQ(labels(TBandSet::bsThirdOctave, 48000, 2.1)[1], "31.5");
  EXPECT_EQ(labels(TBandSet::bsBroadband, 48000, 0.01), std::vector<std::string>{"broadband"});
  const TRoomAnalysis a =
      AnalyzeRoom(std::vector<float>(24000, 0.5f), 48000, {TBandSet::bsThirdOctave});
  EXPECT_THAT(a.Warnings, testing::Contains(testing::HasSubstr("left out")));
}

// What a window draws: the decay curve from 0 dB to the crossing, the
// regression lines on it, the noise on the smoothed squared response.
TEST(RoomAcoustics, DecayDataForDrawing) {
  std::vector<float> h = DecayingSignNoise(48000, 1, 2, kStartS, 31);
  AddNoise(h, -60, 32);
  TRoomAnalysisOptions options;
  options.Bands = TBandSet::bsOctave;
  const TRoomAnalysis a = AnalyzeRoom(h, 48000, options);
  const TBandFigures& b = a.Bands[0];
  const TBandDecay& d = b.Decay;
  EXPECT_NEAR(d.StepS, options.CurveStepS, 1 / 48000.0);
  ASSERT_TRUE(d.CrossingS && d.NoiseDb && d.LateDecay);
  EXPECT_NEAR(*d.CrossingS, 1.0, 0.03); // -60 dB after T = 1 s
  EXPECT_NEAR(d.LevelDb.front(), 0, 1e-6);
  EXPECT_NEAR(static_cast<double>(d.LevelDb.size() - 1) * d.StepS, *d.CrossingS, d.StepS);
  EXPECT_NEAR(d.LevelDb.back(), -*b.Inr.Value, 0.5);
  EXPECT_NEAR(*d.NoiseDb, -*b.Pnr.Value, 1e-9);
  EXPECT_NEAR(d.LateDecay->LevelDb(*d.CrossingS), *d.NoiseDb, 0.01);
  ASSERT_TRUE(b.T30Line);
  EXPECT_NEAR(b.T30Line->DecayTimeS(), *b.T30.Value, 1e-12);
  EXPECT_NEAR(b.T30Line->StartDb, -5, 0.2);
  EXPECT_NEAR(b.T30Line->EndDb, -35, 0.2);
  // The curve through the line's ends.
  const auto curveAt = [&](double S) { return d.LevelDb[static_cast<std::size_t>(S / d.StepS)]; };
  EXPECT_NEAR(curveAt(b.T30Line->StartS), -5, 0.1);
  EXPECT_NEAR(curveAt(b.T30Line->EndS), -35, 0.1);
  EXPECT_NEAR(d.IntervalS * static_cast<double>(d.EnvelopeDb.size()), 2 - a.OnsetS(), 0.2);
}

// Under taskset (or a cgroup's cpuset) the default thread count is the
// cores the process may run on, not the machine's.
TEST(RoomAcoustics, DefaultThreadsFollowTheCpuAffinity) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  int first = 0;
  while (!CPU_ISSET(first, &original))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int32_t cores = UsableCores();
  std::atomic<int> running{0}, most{0};
  ParallelFor(64, 0, [&](int64_t) {
    const int now = ++running;
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    --running;
  });
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(most, 1) << "threads run at once on one allowed core";
  EXPECT_EQ(UsableCores(), CPU_COUNT(&original));
}

TEST(RoomAcoustics, ThreadsChangeNoFigure) {
  std::vector<float> h = DecayingSignNoise(44100, 0.8, 2, kStartS, 41);
  AddNoise(h, -70, 42);
  TRoomAnalysisOptions serial, parallel;
  serial.Bands = parallel.Bands = TBandSet::bsThirdOctave;
  serial.Threads = 1;
  parallel.Threads = 4;
  const TRoomAnalysis one = AnalyzeRoom(h, 44100, serial), many = AnalyzeRoom(h, 44100, parallel);
  ASSERT_EQ(one.Bands.size(), many.Bands.size());
  for (std::size_t i = 0; i < one.Bands.size(); ++i) {
    EXPECT_EQ(one.Bands[i].T30.Value, many.Bands[i].T30.Value) << one.Bands[i].Band.Label;
    EXPECT_EQ(one.Bands[i].Ts.Value, many.Bands[i].Ts.Value) << one.Bands[i].Band.Label;
    EXPECT_EQ(one.Bands[i].Decay.LevelDb, many.Bands[i].Decay.LevelDb) << one.Bands[i].Band.Label;
  }
}

// Below an INR of 20 dB the noise moves C50, C80, D50 and Ts by several
// times their just-noticeable differences (C80 by 3 dB at 6 dB INR): they
// are withheld, as EDT is. Above it they are within the JND of the closed
// form (C80 1 dB, D50 0.05, Ts 10 ms). The decays start on the first
// sample: noise in front of them would be taken for the onset once its
// peaks come within 20 dB of the response's.
TEST(RoomAcoustics, EarlyEnergyFiguresNeedTwentyDecibelsOfInr) {
  struct TCase {
    double T, NoiseDb;
  };
  for (const TCase c : {TCase{2, -22}, TCase{2, -15}, TCase{1, -10}, TCase{0.5, -18}, TCase{2, -25},
                        TCase{1, -28}, TCase{0.5, -24}, TCase{3, -40}}) {
    std::vector<float> h = DecayingSignNoise(48000, c.T, 2 * c.T + 1, 0, 61);
    AddNoise(h, c.NoiseDb, 62);
    const TBandFigures b = AnalyzeRoom(h, 48000, {TBandSet::bsBroadband}).Bands[0];
    const std::string where = "T " + std::to_string(c.T) + ", noise " + std::to_string(c.NoiseDb);
    const TRoomFigure* early[] = {&b.C50, &b.C80, &b.D50, &b.Ts};
    if (!b.Inr.Value) {
      for (const TRoomFigure* figure : early)
        EXPECT_FALSE(figure->Value) << where;
      continue;
    }
    if (*b.Inr.Value < kEarlyEnergyMinInrDb) {
      for (const TRoomFigure* figure : early) {
        EXPECT_FALSE(figure->Value) << where;
        EXPECT_THAT(figure->Missing, testing::HasSubstr("INR")) << where;
      }
      EXPECT_THAT(b.Warnings, testing::Contains(testing::HasSubstr("C50, C80, D50, Ts: INR")))
          << where;
      continue;
    }
    ASSERT_TRUE(b.C80.Value && b.D50.Value && b.Ts.Value) << where << ": " << b.C80.Missing;
    EXPECT_NEAR(*b.C80.Value, ClosedC80(c.T), 1) << where;
    EXPECT_NEAR(*b.D50.Value, ClosedD50(c.T), 0.05) << where;
    EXPECT_NEAR(*b.Ts.Value, ClosedTs(c.T), 0.01) << where;
  }
}

// Two slopes, e(t) = 10^(-6 t / T1) + A 10^(-6 t / T2): the decay curve
// has a closed form, E(t) = sum of T_i / 13.82 * 10^(-6 t / T_i) terms, and
// T20 and T30 the least-squares slopes of its level over their ranges
// (fitted here on the closed form, densely sampled). The curvature
// 100 (T30 / T20 - 1) is reported, and flagged above 10 %.
TEST(RoomAcoustics, CurvatureOfADoubleSlopeDecay) {
  struct TCase {
    double T1, T2, LateDb; // A = 10^(LateDb / 10)
  };
  const auto closedT = [](const TCase& c, double UpperDb, double LowerDb) {
    const double a = std::pow(10.0, c.LateDb / 10);
    const auto level = [&](double t) {
      const double e =
          c.T1 * std::pow(10.0, -6 * t / c.T1) + a * c.T2 * std::pow(10.0, -6 * t / c.T2);
      return 10 * std::log10(e / (c.T1 + a * c.T2));
    };
    double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
    for (double t = 0; level(t) >= LowerDb; t += 1e-4) {
      const double l = level(t);
      if (l > UpperDb) continue;
      n += 1, st += t, sl += l, stt += t * t, stl += t * l;
    }
    return -60 / ((n * stl - st * sl) / (n * stt - st * st));
  };
  for (const TCase c :
       {TCase{0.8, 3, -20}, TCase{1, 2.5, -15}, TCase{1, 1, -10}, TCase{1, 4, -45}}) {
    const double a = std::pow(10.0, c.LateDb / 10);
    const double rate = 48000, lengthS = 4 * c.T2;
    std::vector<float> h = DecayingSignNoise(rate, c.T1, lengthS, kStartS, 71);
    for (std::size_t n = static_cast<std::size_t>(kStartS * rate); n < h.size(); ++n) {
      const double t = static_cast<double>(n) / rate - kStartS;
      const double e = std::pow(10.0, -6 * t / c.T1) + a * std::pow(10.0, -6 * t / c.T2);
      h[n] = static_cast<float>(std::copysign(std::sqrt(e), h[n]));
    }
    AddNoise(h, -100, 72);
    const TBandFigures b = AnalyzeRoom(h, rate, {TBandSet::bsBroadband}).Bands[0];
    const std::string where = std::to_string(c.T1) + " s, " + std::to_string(c.T2) + " s, " +
                              std::to_string(c.LateDb) + " dB";
    const double curvature = 100 * (closedT(c, -5, -35) / closedT(c, -5, -25) - 1);
    ASSERT_TRUE(b.CurvaturePct.Value) << where;
    EXPECT_NEAR(*b.CurvaturePct.Value, curvature, 2 + 0.03 * curvature) << where;
    const bool flagged =
        std::any_of(b.Warnings.begin(), b.Warnings.end(),
                    [](const std::string& w) { return w.find("curved") != std::string::npos; });
    EXPECT_EQ(flagged, curvature > kMaxCurvaturePct) << where << ": " << curvature << " %";
  }
}

// A low third octave's envelope fluctuates over about 1 / B (137 ms at
// 31.5 Hz): Lundeby's intervals follow it, so the iteration settles and
// the decay times are there, within their JND, across decay times.
TEST(RoomAcoustics, TheLowestThirdOctavesConverge) {
  const std::vector<TOctaveBand> thirds = NominalBands(TBandSet::bsThirdOctave);
  for (const char* label : {"25", "31.5", "50", "80"}) {
    const auto band = std::find_if(thirds.begin(), thirds.end(),
                                   [&](const TOctaveBand& b) { return b.Label == label; });
    ASSERT_NE(band, thirds.end());
    for (const double t : {0.7, 1.5, 3.0, 6.0}) {
      std::vector<float> h = DecayingWarbles(
          {*band}, 48000, [&](const TOctaveBand&) { return t; }, std::max(3.0, 2 * t), kStartS);
      const TRoomAnalysis a = AnalyzeRoom(h, 48000, {TBandSet::bsThirdOctave});
      const auto b = std::find_if(a.Bands.begin(), a.Bands.end(),
                                  [&](const TBandFigures& f) { return f.Band.Label == label; });
      ASSERT_NE(b, a.Bands.end());
      const std::string where = std::string(label) + " Hz, T " + std::to_string(t);
      ASSERT_TRUE(b->T20.Value && b->T30.Value && b->Decay.LateDecay)
          << where << ": " << b->T30.Missing;
      EXPECT_NEAR(*b->T20.Value / t, 1, 0.05) << where;
      EXPECT_NEAR(*b->T30.Value / t, 1, 0.05) << where;
      EXPECT_NEAR(-60 / b->Decay.LateDecay->SlopeDbPerS / t, 1, 0.05) << where;
    }
  }
}

// A DC offset is no sound in any band: the lowest octave keeps its INR and
// T30 with the offset as without it.
TEST(RoomAcoustics, ADcOffsetLeavesTheLowBandsAlone) {
  std::vector<float> h = DecayingSignNoise(48000, 1, 4, kStartS, 81);
  AddNoise(h, -80, 82);
  const auto octave31 = [](const std::vector<float>& Response) {
    return AnalyzeRoom(Response, 48000, {TBandSet::bsOctave}).Bands[1];
  };
  const TBandFigures clean = octave31(h);
  ASSERT_EQ(clean.Band.Label, "31.5");
  ASSERT_TRUE(clean.Inr.Value && clean.T30.Value);
  for (const double dcDb : {-60.0, -40.0, -30.0}) {
    std::vector<float> offset = h;
    for (float& x : offset)
      x += static_cast<float>(std::pow(10.0, dcDb / 20));
    const TBandFigures b = octave31(offset);
    ASSERT_TRUE(b.Inr.Value && b.T30.Value) << dcDb << " dB: " << b.T30.Missing;
    EXPECT_NEAR(*b.Inr.Value, *clean.Inr.Value, 1) << dcDb << " dB";
    EXPECT_NEAR(*b.T30.Value / *clean.T30.Value, 1, 0.01) << dcDb << " dB";
  }
}

namespace {
// The mean energy of a band of a diffuse exponential decay, filtered
// reversed by Filter: E(n) = sum over j of g^2(j) e(n + j), g the filter's
// impulse response, e the decay from Onset on; as AnalyzeRoom hands a band
// to ComputeBandFigures, from the onset less the filter's span.
TBandFigures MeanBandFigures(const TOctaveBand& Band, const TBandFilter& Filter, double T,
                             std::vector<double>& Energy) {
  const double rate = Filter.Rate();
  const auto length = static_cast<std::size_t>(std::llround(3 * Filter.RingTimeS() * rate));
  std::vector<float> impulse(length, 0.0f);
  impulse.back() = 1;
  std::vector<double> reversed(length);
  Filter.FilterReversed(impulse, reversed);
  const double q = std::pow(10.0, -6 / (T * rate)); // e(n + 1) / e(n)
  // Tail[k]: sum over j >= k of g^2(j) q^j.
  std::vector<double> tail(length + 1, 0.0);
  for (std::size_t j = length; j-- > 0;)
    tail[j] = tail[j + 1] + reversed[length - 1 - j] * reversed[length - 1 - j] *
                                std::pow(q, static_cast<double>(j));
  const TFilterEnergy spread = Filter.ImpulseEnergy();
  const TFrame span = std::llround(spread.SpanS * rate), delay = std::llround(spread.DelayS * rate);
  const TFrame onset = span, frames = onset + std::llround((T + 2) * rate);
  Energy.resize(static_cast<std::size_t>(frames));
  for (TFrame n = 0; n < frames; ++n)
    Energy[static_cast<std::size_t>(n)] =
        std::pow(q, static_cast<double>(n - onset)) *
        tail[static_cast<std::size_t>(
            std::min<TFrame>(std::max<TFrame>(onset - n, 0), static_cast<TFrame>(length)))];
  TBandSignal signal;
  signal.Band = Band;
  signal.Rate = rate;
  signal.Energy = Energy;
  signal.Zero = onset - delay;
  signal.FilterOrder = Filter.Order();
  signal.FilterRingS = Filter.RingTimeS();
  return ComputeBandFigures(signal);
}
} // namespace

// The ring flag stands where the reversed filter's spread of a band's start
// moves a figure past its JND, which the band's mean energy shows: below
// B T = 10 EDT is more than 5 % long; from there on every figure is within
// its JND of the closed form (T20 and T30 within 0.1 %).
TEST(RoomAcoustics, TheRingFlagStandsWhereTheFilterMovesAFigurePastItsJnd) {
  const std::vector<TOctaveBand> octaves = NominalBands(TBandSet::bsOctave),
                                 thirds = NominalBands(TBandSet::bsThirdOctave);
  for (const TOctaveBand& band : {octaves[2], thirds[1], thirds[13]}) { // 125, 31.5, 500 Hz
    const std::optional<TBandFilter> filter = TBandFilter::Design(band, 48000);
    ASSERT_TRUE(filter);
    const double bandwidth = band.UpperHz - band.LowerHz;
    for (const double product : {6.0, 9.0, 10.5, 14.0, 25.0}) {
      const double t = product / bandwidth;
      std::vector<double> energy;
      const TBandFigures b = MeanBandFigures(band, *filter, t, energy);
      const std::string where =
          band.Label + " 1/" + std::to_string(band.Fraction) + ", B T " + std::to_string(product);
      const bool flagged = !b.Warnings.empty() && b.Warnings[0].find("rings") != std::string::npos;
      EXPECT_EQ(flagged, product < kMinBandwidthDecayProduct) << where;
      ASSERT_TRUE(b.Edt.Value && b.T20.Value && b.T30.Value) << where;
      EXPECT_NEAR(*b.T20.Value / t, 1, 1e-3) << where;
      EXPECT_NEAR(*b.T30.Value / t, 1, 1e-3) << where;
      if (flagged) {
        EXPECT_GT(*b.Edt.Value / t - 1, 0.05) << where;
        continue;
      }
      EXPECT_NEAR(*b.Edt.Value / t, 1, 0.05) << where;
      ASSERT_TRUE(b.D50.Value && b.Ts.Value) << where;
      EXPECT_NEAR(*b.D50.Value, ClosedD50(t), 0.05) << where;
      EXPECT_NEAR(*b.Ts.Value, ClosedTs(t), 0.01) << where;
      if (b.C80.Value) {
        EXPECT_NEAR(*b.C80.Value, ClosedC80(t), 1) << where;
      }
    }
  }
}

// A file cut off while its decay is still falling shows no noise: its
// figures are missing because it is too short, not because it is noise.
TEST(RoomAcoustics, AResponseCutOffWhileDecayingIsTooShortNotNoise) {
  struct TCase {
    double T, LengthS;
  };
  for (const TCase c : {TCase{2, 0.3}, TCase{1, 0.15}, TCase{4, 0.5}}) {
    std::vector<float> h = DecayingSignNoise(48000, c.T, c.LengthS, 0.01, 95);
    AddNoise(h, -90, 96);
    const TRoomAnalysis a = AnalyzeRoom(h, 48000, {TBandSet::bsOctave});
    const std::string where = std::to_string(c.LengthS) + " s of T " + std::to_string(c.T);
    EXPECT_THAT(a.Warnings, testing::Contains(testing::StartsWith("the response is too short")))
        << where;
    for (const TBandFigures& b : a.Bands) {
      EXPECT_FALSE(b.T20.Value) << where << " " << b.Band.Label;
      EXPECT_THAT(b.Warnings, testing::Each(testing::Not(testing::HasSubstr("noise only"))))
          << where << " " << b.Band.Label;
    }
  }
}

// A diffuse decay's low third octaves, where the envelope fluctuates most:
// each settles, with its INR the band's own (as in the middle bands) and
// so T20 and T30 given, or is withheld saying it did not settle; the late
// decay fitted is within [T/2, 2T] in all but a few (it only sets the small
// tail added beyond the crossing). (T20 and T30 themselves scatter by about
// 0.9 / sqrt(B T) here, 30 % in the 40 Hz third at T = 1 s: no bound of
// [T/2, 2T] holds for every single response.)
TEST(RoomAcoustics, LowThirdOctavesSettleOrSaySo) {
  int settled = 0, cases = 0, lateOff = 0;
  for (const double t : {0.5, 1.0, 2.0, 4.0})
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
      std::vector<float> h = DecayingSignNoise(48000, t, std::max(3.0, 2.5 * t), kStartS, seed);
      AddNoise(h, -80, seed + 100);
      const TRoomAnalysis a = AnalyzeRoom(h, 48000, {TBandSet::bsThirdOctave});
      for (const TBandFigures& b : a.Bands) {
        if (b.Band.Broadband() || b.Band.CenterHz > 130) continue;
        const std::string where =
            b.Band.Label + ", T " + std::to_string(t) + ", seed " + std::to_string(seed);
        ++cases;
        if (!b.Inr.Value) {
          EXPECT_THAT(b.Inr.Missing, testing::HasSubstr("did not settle")) << where;
          continue;
        }
        ++settled;
        EXPECT_GT(*b.Inr.Value, 60) << where; // 80 dB of noise floor, less the band's share
        ASSERT_TRUE(b.T20.Value && b.T30.Value && b.Decay.LateDecay) << where;
        const double late = -60 / b.Decay.LateDecay->SlopeDbPerS;
        lateOff += late < t / 2 || late > 2 * t;
      }
    }
  EXPECT_GE(settled, cases * 9 / 10);
  EXPECT_LE(lateOff, cases / 20);
}
