// Harmonic responses from one sweep, through the whole chain at the core
// level: a log or sync sweep drives a memoryless polynomial, the recording
// is deconvolved circularly as the finish step does, the harmonics are cut,
// and each is compared with the closed form of the polynomial. The reading
// of each harmonic is the test's own DFT in double precision.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DistortionChain.h"
#include "DistortionRowCheck.h"
#include "HarmonicReading.h"
#include "PolynomialHarmonics.h"
#include "analysis/DistortionCentres.h"
#include "analysis/DistortionFigures.h"
#include "analysis/DistortionSupport.h"
#include "analysis/HarmonicSeparation.h"
#include "analysis/HarmonicWindows.h"

using ::testing::HasSubstr;
using namespace polynomial;

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;

struct TCase {
  const char* Name;
  double Rate;
  bool Sync;
  TChainDevice Device;
};

std::string Describe(const TCase& c) {
  return std::string(c.Name) + (c.Sync ? ", sync sweep, " : ", log sweep, ") +
         std::to_string(static_cast<int>(c.Rate)) + " Hz";
}

// A sweep of about 1.5 s: long enough for five harmonics' windows, short
// enough for the sanitizer build.
TFrame SizeFor(double Rate) {
  return Rate > 50000.0 ? 131072 : 65536;
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = [] {
    const TChainDevice second{0.5, {0.1, 0.05}, {}};          // H2 -32 dB, H3 -50 dB re H1
    const TChainDevice fifth{0.7, {0.1, 0.05, 0.0, 0.2}, {}}; // adds H5 -54 dB re H1
    const TChainDevice even{0.8, {0.05, 0.0, 0.3}, {}};       // u^4: H2 and H4
    // A loudspeaker's shape: the polynomial, then a smooth low-pass whose
    // response differs between f and k f, so that a harmonic read at the
    // wrong frequency shows.
    const TChainDevice filtered{0.5, {0.1, 0.05}, {0.5, 0.3, 0.15, 0.05}};
    std::vector<TCase> list;
    for (double rate : {44100.0, 96000.0})
      for (bool sync : {false, true}) {
        list.push_back({"a2 0.1, a3 0.05, A 0.5", rate, sync, second});
        list.push_back({"a2 0.1, a3 0.05, a5 0.2, A 0.7", rate, sync, fifth});
      }
    list.push_back({"a2 0.05, a4 0.3, A 0.8", 96000.0, true, even});
    list.push_back({"a2 0.1, a3 0.05, A 0.5, low-pass", 44100.0, false, filtered});
    list.push_back({"a2 0.1, a3 0.05, A 0.5, low-pass", 96000.0, true, filtered});
    return list;
  }();
  return cases;
}

// Every harmonic of Device in Responses within 0.1 dB and, once the log
// sweep's known phase offset is taken out, 1 degree of its closed form (the
// requirement is 0.5 dB and 5 degrees); the worst deviations, for the log.
std::string ExpectClosedForms(const TChainResult& Chain, const THarmonicResponses& Responses,
                              const TChainDevice& Device, const std::string& What) {
  const double rate = Chain.Sweep.SampleRate;
  std::string summary = What + ":";
  for (int k = 1; k <= Responses.HighestOrder(); ++k) {
    if (ClosedForm(Device, k) == 0.0) continue;
    const double offset = -2.0 * std::numbers::pi * (k - 1) * Chain.Sweep.Periods();
    double worstDb = 0.0, worstDegrees = 0.0;
    for (double f : Grid(HighestClean(k, HighestPower(Device), Chain))) {
      const TComplex expected = Expected(Device, k, f, rate);
      const TComplex measured = NaiveDft(Responses.Response(k), k * f, rate);
      const double db = 20.0 * std::log10(std::abs(measured) / std::abs(expected));
      const double degrees = std::arg(measured / expected * std::polar(1.0, -offset)) / kDegree;
      worstDb = std::max(worstDb, std::fabs(db));
      worstDegrees = std::max(worstDegrees, std::fabs(degrees));
      EXPECT_NEAR(db, 0.0, 0.1) << What << ", H" << k << " at " << f << " Hz";
      EXPECT_NEAR(degrees, 0.0, 1.0) << What << ", H" << k << " at " << f << " Hz";
    }
    char line[96];
    std::snprintf(line, sizeof line, " H%d %.3f dB %.2f deg (to %.0f Hz);", k, worstDb,
                  worstDegrees, HighestClean(k, HighestPower(Device), Chain));
    summary += line;
  }
  return summary;
}
} // namespace

// Every harmonic of the polynomial follows its closed form. A log sweep's
// harmonic k carries the constant phase -2 pi (k - 1) f1 L; a sync sweep's
// f1 L is whole, so its harmonics come out with their own phase.
TEST(HarmonicSeparation, PolynomialHarmonicsMatchTheirClosedForms) {
  for (const TCase& c : Cases()) {
    const TChainResult chain = RunChain(c.Rate, c.Sync, SizeFor(c.Rate), c.Device);
    const int highest = std::max(3, HighestPower(c.Device));
    const THarmonicResponses responses =
        SeparateHarmonics(chain.Circular, chain.Sweep, highest, chain.LinearLength);
    ASSERT_EQ(responses.HighestOrder(), highest);
    std::printf("%s\n", ExpectClosedForms(chain, responses, c.Device, Describe(c)).c_str());
    // A sync sweep's periods are whole, a log sweep's in general not.
    if (c.Sync) {
      EXPECT_NEAR(chain.Sweep.Periods(), std::round(chain.Sweep.Periods()), 1e-4);
    }
  }
}

// A latency nothing took out delays the linear response, and each harmonic
// by as much. The windows follow the linear response's arrival, so every
// harmonic keeps its closed form, the delay's phase included, up to the
// latest arrival the windows allow (H1's window, halfway back to H2);
// beyond ¾ of H5's window (738 samples here) windows laid from time 0 put
// the harmonics into their neighbours'. One sample later is refused, naming
// the shortest sweep that allows it, and that sweep does.
TEST(HarmonicSeparation, WindowsFollowTheLinearResponsesArrival) {
  for (bool sync : {false, true}) {
    TChainDevice device{0.7, {0.1, 0.05, 0.0, 0.2}, {}};
    const TSweepParameters sweep =
        sync ? SyncSweepParameters(65536, 44100.0) : LogSweepParameters(65536, 44100.0);
    // A unit impulse at d has its onset at d - 1.
    const TFrame latest = LatestArrival(sweep) + 1;
    for (TFrame delay : {TFrame{0}, TFrame{1}, TFrame{738}, TFrame{2112}, latest}) {
      device.Delay = delay;
      // A tail long enough that the latest arrival stays clear of the
      // kept response's end fade.
      const TChainResult chain = RunChain(44100.0, sync, 65536, device, 8192);
      const THarmonicResponses responses =
          SeparateHarmonics(chain.Circular, chain.Sweep, 5, chain.LinearLength);
      const std::string what =
          std::string(sync ? "sync" : "log") + ", delay " + std::to_string(delay);
      std::printf("%s\n", ExpectClosedForms(chain, responses, device, what).c_str());
      // H4 is none of the polynomial's: 80 dB below H1 (54 dB when misplaced).
      for (double f : Grid(HighestClean(4, 5, chain)))
        EXPECT_LT(std::abs(NaiveDft(responses.Response(4), 4 * f, 44100.0)) /
                      std::abs(Expected(device, 1, f, 44100.0)),
                  1e-4)
            << what << ", H4 at " << f << " Hz";
    }
    device.Delay = latest + 1;
    const TChainResult late = RunChain(44100.0, sync, 65536, device, 8192);
    std::string refusal;
    try {
      SeparateHarmonics(late.Circular, late.Sweep, 5, late.LinearLength);
    } catch (const std::invalid_argument& error) {
      refusal = error.what();
    }
    EXPECT_THAT(refusal,
                HasSubstr("the linear response arrives " + std::to_string(latest) + " samples"));
    EXPECT_THAT(refusal, HasSubstr("later than the " + std::to_string(latest - 1) + " samples"));
    const std::size_t at = refusal.find("at least ");
    ASSERT_NE(at, std::string::npos) << refusal;
    const TFrame enough = std::stoll(refusal.substr(at + 9));
    const TChainResult longer = RunChain(44100.0, sync, enough, device, 8192);
    EXPECT_EQ(longer.Sweep.Length, enough);
    EXPECT_NO_THROW(SeparateHarmonics(longer.Circular, longer.Sweep, 5, longer.LinearLength));
  }
}

// A linear device, with a room of reflections, leaves nothing in the
// harmonic windows: every harmonic up to H9 more than 100 dB below H1.
TEST(HarmonicSeparation, LinearDeviceLeavesNoHarmonics) {
  TChainDevice linear{0.5, {}, std::vector<double>(1200, 0.0)};
  linear.Room[0] = 1.0;
  linear.Room[37] = 0.4;
  linear.Room[211] = -0.3;
  linear.Room[1199] = 0.2;
  for (const auto& [rate, sync] :
       {std::pair{44100.0, false}, std::pair{44100.0, true}, std::pair{96000.0, true}}) {
    const TChainResult chain = RunChain(rate, sync, SizeFor(rate), linear);
    const THarmonicResponses responses =
        SeparateHarmonics(chain.Circular, chain.Sweep, kHighestHarmonicOrder, chain.LinearLength);
    double loudest = -1000.0;
    for (int k = 2; k <= kHighestHarmonicOrder; ++k)
      for (double f : Grid(std::min(10000.0, rate / 2 / k))) {
        const double h1 = std::abs(NaiveDft(responses.Linear, f, rate));
        const double hk = std::abs(NaiveDft(responses.Response(k), k * f, rate));
        loudest = std::max(loudest, 20.0 * std::log10(hk / h1));
      }
    std::printf("linear, %s, %g Hz: loudest harmonic %.1f dB re H1\n", sync ? "sync" : "log", rate,
                loudest);
    EXPECT_LT(loudest, -100.0) << rate << (sync ? " sync" : " log");
    // H1 is the room itself.
    for (double f : Grid(10000.0))
      ASSERT_NEAR(
          std::abs(NaiveDft(responses.Linear, f, rate) / (linear.Gain * RoomAt(linear, f, rate))),
          1.0, 1e-4)
          << f;
  }
}

// Short sweeps narrow the windows below 5 ms; the refusal names the
// harmonic and the shortest sweep that allows it, and that sweep does.
TEST(HarmonicWindows, ShortWindowsAreRefusedWithTheSweepThatAllowsThem) {
  constexpr TFrame kRoomy = TFrame{1} << 24; // no overlap with the linear response
  const TSweepParameters sweep = LogSweepParameters(8192, 44100.0);
  // L = 8192 / ln(1102.5) = 1169 samples; H6's window L ln(7/5) / 2 = 196
  // samples = 4.45 ms, H5's L ln(6/4) / 2 = 236 samples = 5.4 ms.
  EXPECT_EQ(HarmonicsRefusal(sweep, 5, kRoomy, 4096), "");
  const std::string refusal = HarmonicsRefusal(sweep, 9, kRoomy, 4096);
  EXPECT_THAT(refusal, HasSubstr("H6 cannot be separated"));
  EXPECT_THAT(refusal, HasSubstr("4.4 ms, shorter than the 5.0 ms"));
  EXPECT_THAT(refusal, HasSubstr("Or stop at H5."));
  const std::size_t at = refusal.find("at least ");
  ASSERT_NE(at, std::string::npos) << refusal;
  const TFrame enough = std::stoll(refusal.substr(at + 9));
  EXPECT_EQ(HarmonicRefusal(LogSweepParameters(enough, 44100.0), 6, kRoomy, 4096), "");
  EXPECT_NE(HarmonicRefusal(LogSweepParameters(enough - 1, 44100.0), 6, kRoomy, 4096), "");
  // A window just short of 5 ms (220 samples, 4.989 ms) reads so, not as
  // "5.0 ms, shorter than the 5.0 ms".
  TFrame close = 8192;
  while (HarmonicWindow(LogSweepParameters(close, 44100.0), 6).Span() < 220)
    ++close;
  ASSERT_EQ(HarmonicWindow(LogSweepParameters(close, 44100.0), 6).Span(), 220);
  EXPECT_THAT(HarmonicRefusal(LogSweepParameters(close, 44100.0), 6, kRoomy, 4096),
              HasSubstr("would be 4.99 ms, shorter than the 5.00 ms"));
  for (int order : {1, 10})
    EXPECT_THAT(HarmonicsRefusal(sweep, order, kRoomy, 4096), HasSubstr("2 to 9")) << order;
  EXPECT_THAT(HarmonicsRefusal(LogSweepParameters(0, 44100.0), 2, kRoomy, 4096),
              HasSubstr("log or sync sweep"));
  // The shortest sync sweep (f1 L = 1, L = 50 ms) has room for H9:
  // 50 ms ln(10/8) / 2 = 5.6 ms.
  for (double rate : {44100.0, 48000.0, 96000.0})
    EXPECT_EQ(HarmonicsRefusal(SyncSweepParameters(1, rate), 9, kRoomy, 4096), "") << rate;
}

// A deconvolution too short for the sweep and the response kept: the
// windows would wrap into the linear response. The refusal names the
// longest sweep (a sync length for a sync sweep) that fits.
TEST(HarmonicWindows, WindowsReachingTheLinearResponseAreRefused) {
  for (bool sync : {false, true}) {
    const auto make = [&](TFrame length) {
      return sync ? SyncSweepParameters(length, 44100.0) : LogSweepParameters(length, 44100.0);
    };
    const TSweepParameters sweep = make(65536);
    const TFrame circular = sweep.Length + 4096, linear = sweep.Length - 6000;
    EXPECT_EQ(HarmonicRefusal(sweep, 2, circular, linear), "");
    const std::string refusal = HarmonicsRefusal(sweep, 5, circular, linear);
    EXPECT_THAT(refusal, HasSubstr("H3 cannot be separated: its window would reach into the "
                                   "linear response"));
    const std::size_t at = refusal.find("at most ");
    ASSERT_NE(at, std::string::npos) << refusal;
    const TFrame most = std::stoll(refusal.substr(at + 8));
    EXPECT_EQ(HarmonicRefusal(make(most), 3, circular, linear), "") << refusal;
    const TFrame next = sync ? SyncSweepLengthAtLeast(most + 1, 44100.0) : most + 1;
    EXPECT_NE(HarmonicRefusal(make(next), 3, circular, linear), "") << refusal;
    if (sync) {
      EXPECT_EQ(SyncSweepLength(most, 44100.0), most);
    }
    std::vector<float> result(static_cast<std::size_t>(circular), 0.0f);
    try {
      SeparateHarmonics(result, sweep, 5, linear);
      ADD_FAILURE() << "no refusal";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), refusal);
    }
  }
}

// The figures read harmonic k at k f. Through the low-pass after the
// polynomial a harmonic read at f instead would be off by decibels; the
// table's and the curves' levels re H1 and THD follow the closed forms.
TEST(DistortionFigures, TableAndCurvesFollowTheClosedForms) {
  const TCase c{"a2 0.1, a3 0.05, a5 0.2, A 0.7, low-pass",
                96000.0,
                true,
                {0.7, {0.1, 0.05, 0.0, 0.2}, {0.5, 0.3, 0.15, 0.05}}};
  const TChainResult chain = RunChain(c.Rate, c.Sync, SizeFor(c.Rate), c.Device);
  const THarmonicResponses responses =
      SeparateHarmonics(chain.Circular, chain.Sweep, 5, chain.LinearLength);
  const double start = chain.Sweep.StartFrequency, stop = chain.Sweep.StopFrequency;
  const double clean = HighestCleanOfAll(5, 5, chain);
  const auto check = [&](const TDistortionFigures& figures, std::size_t i) {
    TDistortionRow row{figures.Frequencies[i], figures.H1Db[i], {}, figures.ThdPercent[i]};
    for (const auto& harmonic : figures.HarmonicDb)
      row.HarmonicDb.push_back(harmonic[i]);
    ExpectRowFollowsThePolynomial(row, c.Device, c.Rate, stop, clean);
    if (row.Frequency >= 100.0 && row.Frequency <= clean && 2 * row.Frequency <= stop) {
      EXPECT_NEAR(figures.ThdDb[i], 20.0 * std::log10(row.ThdPercent / 100.0), 1e-9);
    }
  };

  const TDistortionFigures table = DistortionTable(responses, start, stop);
  ASSERT_EQ(table.HighestOrder(), 5);
  ASSERT_EQ(table.Labels.size(), table.Frequencies.size());
  EXPECT_EQ(table.Labels.front(), "25");
  EXPECT_EQ(table.Labels.back(), "40k");
  for (std::size_t i = 0; i < table.Frequencies.size(); ++i)
    check(table, i);

  const TDistortionFigures curves = DistortionCurves(responses, start, stop);
  ASSERT_GT(curves.Frequencies.size(), 1000u);
  EXPECT_GE(curves.Frequencies.front(), start);
  EXPECT_LE(curves.Frequencies.back(), stop);
  EXPECT_TRUE(curves.Labels.empty());
  for (std::size_t i = 0; i < curves.Frequencies.size(); i += 97)
    check(curves, i);
}

// At the sweep's ends the data cannot support every harmonic: just above
// the start (f1 = 20 Hz) a harmonic's Fresnel zone reaches past the sweep's
// first sample, and just below half the rate the converters' band and the
// harmonic's own fold-back meet (H3 at the 16 kHz centre, 47.5 kHz, was
// 5 dB off at 96 kHz). The table leaves those values out with the reason;
// every value it keeps, from its first row on, follows the closed form.
TEST(DistortionFigures, EdgesTheDataCannotSupportAreLeftOutWithTheirReason) {
  const TChainDevice cubic{0.5, {0.1, 0.05}, {}};
  double worstDropped = 0.0;
  for (const auto& [rate, size] :
       {std::pair{44100.0, TFrame{65536}}, std::pair{44100.0, TFrame{131072}},
        std::pair{96000.0, TFrame{65536}}, std::pair{96000.0, TFrame{131072}}}) {
    const std::string what =
        std::to_string(static_cast<int>(rate)) + " Hz, " + std::to_string(size) + " samples";
    const TChainResult chain = RunChain(rate, true, size, cubic);
    const THarmonicResponses responses =
        SeparateHarmonics(chain.Circular, chain.Sweep, 3, chain.LinearLength);
    const double stop = chain.Sweep.StopFrequency;
    const TDistortionFigures table = DistortionTable(responses, chain.Sweep.StartFrequency, stop);
    const double clean = HighestCleanOfAll(3, 3, chain);
    ASSERT_EQ(table.Labels.front(), "25") << what;
    EXPECT_TRUE(table.Gaps.front() & dgSweepStart) << what;
    EXPECT_EQ(DistortionGapText(table.Gaps.front()), "too near the sweep's start");
    for (std::size_t i = 0; i < table.Frequencies.size(); ++i) {
      const double f = table.Frequencies[i];
      for (int k = 2; k <= 3; ++k) {
        const double level = table.HarmonicDb[static_cast<std::size_t>(k - 2)][i];
        const double expected =
            20.0 * std::log10(std::abs(ClosedForm(cubic, k) / ClosedForm(cubic, 1)));
        const double raw = 20.0 * std::log10(std::abs(NaiveDft(responses.Response(k), k * f, rate) /
                                                      NaiveDft(responses.Linear, f, rate))) -
                           expected;
        if (std::isnan(level) && k * f <= stop && f <= clean)
          worstDropped = std::max(worstDropped, std::fabs(raw));
        if (!std::isnan(level) && f <= clean) {
          EXPECT_NEAR(level, expected, 0.4) << what << ", H" << k << " at " << f;
        }
        // Above 90 % of half the rate: left out as never excited.
        if (k * f > 0.45 * rate && k * f <= stop) {
          EXPECT_TRUE(std::isnan(level)) << what << ", H" << k << " at " << f;
          EXPECT_TRUE(table.Gaps[i] & dgHalfRate) << what << " at " << f;
        }
      }
    }
    if (rate > 50000.0) {
      // H3 at the 16 kHz centre: left out, and it was off indeed.
      const auto at = std::find(table.Labels.begin(), table.Labels.end(), "16k");
      ASSERT_NE(at, table.Labels.end());
      const auto i = static_cast<std::size_t>(at - table.Labels.begin());
      const double f = table.Frequencies[i];
      EXPECT_TRUE(std::isnan(table.HarmonicDb[1][i]));
      EXPECT_FALSE(std::isnan(table.HarmonicDb[0][i]));
      EXPECT_FALSE(std::isnan(table.ThdPercent[i])) << "THD of the harmonics read";
      const double h3 = std::abs(NaiveDft(responses.Response(3), 3 * f, rate) /
                                 NaiveDft(responses.Linear, f, rate) /
                                 (ClosedForm(cubic, 3) / ClosedForm(cubic, 1)));
      EXPECT_GT(std::fabs(20.0 * std::log10(h3)), 3.0) << what;
    }
  }
  // What was left out at the start was off by more than the kept values
  // may be.
  EXPECT_GT(worstDropped, 1.0);
}

// A band-limited device (a steep low-pass at 2 kHz, 120 dB down above
// 3 kHz) with noise in the recording: above its range H1 is noise, and so
// is every harmonic, whose ratio reaches H1 (+30 dB 150 dB down). Those points are left out
// (H1 under the noise), so that no curve drawn from them squashes the
// scale of the harmonics that are there.
TEST(DistortionFigures, PointsWhereH1IsUnderTheNoiseAreLeftOut) {
  TChainDevice device{0.5, {0.1, 0.05}, {}};
  // A Kaiser-windowed sinc (beta 12: about -120 dB in the stop band).
  const int taps = 301;
  const double cutoff = 2000.0 / 44100.0;
  for (int n = 0; n < taps; ++n) {
    const double m = n - (taps - 1) / 2.0, r = m / ((taps - 1) / 2.0);
    const double sinc =
        m == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * m) / (std::numbers::pi * m);
    device.Room.push_back(sinc * std::cyl_bessel_i(0.0, 12.0 * std::sqrt(1 - r * r)) /
                          std::cyl_bessel_i(0.0, 12.0));
  }
  device.Noise = 1e-4;
  const TChainResult chain = RunChain(44100.0, true, 65536, device, 8192);
  const THarmonicResponses responses =
      SeparateHarmonics(chain.Circular, chain.Sweep, 3, chain.LinearLength);
  // The fault: above the device's range H2 read from noise reaches H1.
  double raw = -1000.0;
  for (double f = 4000.0; f <= 10000.0; f += 250.0)
    raw = std::max(raw, 20.0 * std::log10(std::abs(NaiveDft(responses.Response(2), 2 * f, 44100.0) /
                                                   NaiveDft(responses.Linear, f, 44100.0))));
  EXPECT_GT(raw, -6.0);
  const TDistortionFigures curves = DistortionCurves(responses, 20.0, 22050.0);
  double loudest = -1000.0;
  for (std::size_t i = 0; i < curves.Frequencies.size(); ++i) {
    const double f = curves.Frequencies[i];
    for (const auto& harmonic : curves.HarmonicDb)
      if (!std::isnan(harmonic[i])) loudest = std::max(loudest, harmonic[i]);
    if (f > 3500.0 && 2 * f <= 0.45 * 44100.0) {
      EXPECT_TRUE(curves.Gaps[i] & dgH1UnderNoise) << f;
      EXPECT_TRUE(std::isnan(curves.HarmonicDb[0][i])) << f;
      EXPECT_TRUE(std::isnan(curves.ThdPercent[i])) << f;
    }
    if (f >= 100.0 && f <= 1000.0) {
      EXPECT_EQ(curves.Gaps[i], dgNone) << f;
    }
  }
  std::printf("band-limited: loudest harmonic drawn %.1f dB re H1, read from noise %.1f dB\n",
              loudest, raw);
  EXPECT_LT(loudest, -20.0);
}

// Labels and centres as IEC 61260-1 gives them for the audio range.
TEST(DistortionCentres, ThirdOctavesWithinARange) {
  const std::vector<std::string> standard{
      "25",   "31.5",  "40",  "50",  "63",   "80",  "100", "125",   "160",  "200",
      "250",  "315",   "400", "500", "630",  "800", "1k",  "1.25k", "1.6k", "2k",
      "2.5k", "3.15k", "4k",  "5k",  "6.3k", "8k",  "10k", "12.5k", "16k",  "20k"};
  const std::vector<TThirdOctaveCentre> centres = ThirdOctaveCentresWithin(20.0, 22050.0);
  ASSERT_EQ(centres.size(), standard.size());
  for (std::size_t i = 0; i < centres.size(); ++i) {
    EXPECT_EQ(centres[i].Label, standard[i]);
    // Exact centres lie within the nominal rounding (at most 2.5 %: 31.5
    // for 31.62, 12.5k for 12.59k, 1.25k for 1.259k).
    EXPECT_NEAR(centres[i].Exact / centres[i].Nominal, 1.0, 0.025) << standard[i];
    EXPECT_NEAR(centres[i].Exact, 1000.0 * std::pow(10.0, (static_cast<int>(i) - 16) / 10.0),
                1e-9 * centres[i].Exact);
  }
  // The 20 Hz band's exact centre is 19.95 Hz, below a 20 Hz start.
  EXPECT_EQ(ThirdOctaveCentresWithin(19.9, 30.0).front().Label, "20");
  EXPECT_EQ(ThirdOctaveCentresWithin(20.0, 30.0).size(), 1u);
  EXPECT_TRUE(ThirdOctaveCentresWithin(1100.0, 1200.0).empty());
}
