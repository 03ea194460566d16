// "measure --harmonics" on the simulated device, the whole path: a unit room
// of gain A (a one-sample room file), the device's memoryless polynomial
// after it (--sim-nonlinear), the engine, the finish step, the files. The
// files are read by libsndfile, each harmonic by the test's own DFT, and
// held against the polynomial's closed forms; for y = u + a2 u^2 + a3 u^3 +
// a5 u^5 and u = A sin:
//   H1 = A + 3/4 a3 A^3 + 5/8 a5 A^5   H2 = 1/2 a2 A^2
//   H3 = 1/4 a3 A^3 + 5/16 a5 A^5     H5 = 1/16 a5 A^5
// (sin^5 = 5/8 sin - 5/16 sin 3phi + 1/16 sin 5phi).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "analysis/DistortionChain.h"
#include "analysis/HarmonicReading.h"
#include "analysis/HarmonicWindows.h"
#include "analysis/PolynomialHarmonics.h"
#include "measurement/Excitation.h"
#include "measurement/HarmonicFiles.h"

using ::testing::HasSubstr;
using namespace polynomial;

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;

struct TMeasured {
  TChainResult Chain; // the sweep and the kept length, for the oracle's limits
  THarmonicResponses Responses;
  double Factor = 0.0; // the result's normalisation, from --json
};

// One measurement of Device (Room empty: the unit room) with harmonics
// H2 ... Highest as Name, and the Extra options; fails the test when it does
// not succeed.
TMeasured Measure(const TScratchFolder& Folder, const TChainDevice& Device, double Rate,
                  TExcitationType Type, TFrame Size, int Highest, const std::string& Name,
                  const std::vector<std::string>& Extra = {}) {
  WriteWithSndfile(Folder / "unit.wav", {static_cast<float>(Device.Gain)}, static_cast<int>(Rate));
  std::string coefficients;
  for (double a : Device.Coefficients)
    coefficients += (coefficients.empty() ? "" : ",") + std::to_string(a);
  std::vector<std::string> args{"measure",
                                "--rate",
                                std::to_string(int(Rate)),
                                "--type",
                                Type == TExcitationType::etSyncSweep ? "sync" : "log",
                                "--size",
                                std::to_string(Size),
                                "--sim-room",
                                "unit.wav",
                                "--sim-noise",
                                "-200",
                                "--noise-floor",
                                "0",
                                "--max-length",
                                "0",
                                "--bits",
                                "32",
                                "--harmonics",
                                std::to_string(Highest),
                                "--json",
                                "--quiet",
                                Name};
  if (!coefficients.empty()) args.insert(args.end() - 1, {"--sim-nonlinear", coefficients});
  args.insert(args.end() - 1, Extra.begin(), Extra.end());
  const TCliRun run = RunCli(args, Folder.Path());
  TMeasured m;
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::string key = "\"normalization_factor\": ";
  const std::size_t at = run.Out.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << run.Out;
    return m;
  }
  m.Factor = std::stod(run.Out.substr(at + key.size()));
  const TSound linear = ReadWithSndfile(Folder / Name);
  m.Chain.Sweep = *ExcitationSweep(Type, ExcitationLength(Type, Size, Rate), Rate);
  EXPECT_EQ(linear.SampleRate, static_cast<int>(Rate));
  // H1 is read from as much of the result as H2's window reaches after its
  // start: the unit room's response is all in it, and the polynomial's
  // folded products, which fill the rest of the linear tail, stay out up to
  // the limit HighestClean gives.
  const auto kept =
      std::min(static_cast<TFrame>(linear.Frames()), HarmonicWindow(m.Chain.Sweep, 2).After);
  m.Chain.LinearLength = kept;
  m.Responses.SampleRate = Rate;
  m.Responses.Linear = SavedLinearResponse(
      std::vector<float>(linear.Samples.begin(), linear.Samples.begin() + kept));
  for (int k = 2; k <= Highest; ++k)
    m.Responses.Harmonics.push_back(
        UnwrappedResponse(ReadWithSndfile(Folder / HarmonicFileName(Name, k)).Samples));
  return m;
}
} // namespace

// H1, H2, H3 and H5 within 0.5 dB of the closed forms (H1 through the
// result's factor) from 100 Hz up to 10 kHz or where the polynomial's
// folded products reach the harmonic's window (PolynomialHarmonics.h),
// and their phases within 5 degrees: a sync sweep's as they are, a log
// sweep's once its known offset -2 pi (k - 1) f1 L is taken out.
TEST(CliHarmonics, MeasuredHarmonicsFollowTheClosedForms) {
  const TChainDevice device{0.5, {0.1, 0.05, 0.0, 0.2}, {}};
  for (const double rate : {44100.0, 96000.0})
    for (const TExcitationType type : {TExcitationType::etLogSweep, TExcitationType::etSyncSweep}) {
      const std::string what = std::string(ExcitationTypeCaption(type)) + " at " +
                               std::to_string(static_cast<int>(rate)) + " Hz";
      TScratchFolder folder;
      const TMeasured m =
          Measure(folder, device, rate, type, rate > 50000 ? 131072 : 65536, 5, "dut.wav");
      ASSERT_EQ(m.Responses.HighestOrder(), 5) << what;
      std::string summary = what + ":";
      for (int k : {1, 2, 3, 5}) {
        const double offset = -2.0 * std::numbers::pi * (k - 1) * m.Chain.Sweep.Periods();
        const double scale = m.Factor;
        double worstDb = 0.0, worstDegrees = 0.0;
        const double clean = HighestClean(k, 5, m.Chain);
        for (double f : Grid(clean)) {
          const TComplex expected = Expected(device, k, f, rate) * scale;
          const TComplex measured = NaiveDft(m.Responses.Response(k), k * f, rate);
          const double db = 20.0 * std::log10(std::abs(measured) / std::abs(expected));
          const double degrees = std::arg(measured / expected * std::polar(1.0, -offset)) / kDegree;
          worstDb = std::max(worstDb, std::fabs(db));
          worstDegrees = std::max(worstDegrees, std::fabs(degrees));
          EXPECT_NEAR(db, 0.0, 0.5) << what << ", H" << k << " at " << f << " Hz";
          EXPECT_NEAR(degrees, 0.0, 5.0) << what << ", H" << k << " at " << f << " Hz";
        }
        char line[96];
        std::snprintf(line, sizeof line, " H%d %.3f dB %.2f deg (to %.0f Hz);", k, worstDb,
                      worstDegrees, clean);
        summary += line;
      }
      std::printf("%s\n", summary.c_str());
    }
}

// A device whose buffers' latency it does not report: the result's linear
// response arrives 2112 samples late, and each harmonic with it. Its
// levels still follow the closed forms (H2 -32.3, H3 -38.0, H5 -54.4 dB re
// H1, H4 none), as does its phase with the delay's; a sweep too short for
// that arrival is refused with the reason, the result saved.
TEST(CliHarmonics, ADelayedResponseKeepsItsHarmonics) {
  const TChainDevice device{0.5, {0.1, 0.05, 0.0, 0.5}, {}};
  const std::vector<std::string> late{"--sim-buffer", "1024", "--sim-report-latency", "0"};
  TScratchFolder folder;
  TMeasured m =
      Measure(folder, device, 44100.0, TExcitationType::etSyncSweep, 65536, 5, "late.wav", late);
  ASSERT_EQ(m.Responses.HighestOrder(), 5);
  const std::vector<float>& linear = m.Responses.Linear.Samples;
  const auto peak = std::max_element(linear.begin(), linear.end(),
                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                    linear.begin();
  EXPECT_GT(peak, 1000);
  TChainDevice delayed = device;
  delayed.Delay = peak;
  for (int k = 1; k <= 5; ++k)
    for (double f : Grid(HighestClean(k, 5, m.Chain))) {
      const TComplex measured = NaiveDft(m.Responses.Response(k), k * f, 44100.0);
      const TComplex h1 = NaiveDft(m.Responses.Linear, f, 44100.0);
      if (k == 4) {
        EXPECT_LT(std::abs(measured / h1), 1e-4) << "H4 at " << f;
        continue;
      }
      const TComplex expected = Expected(delayed, k, f, 44100.0) * m.Factor;
      EXPECT_NEAR(20.0 * std::log10(std::abs(measured / expected)), 0.0, 0.5)
          << "H" << k << " at " << f;
      EXPECT_NEAR(std::arg(measured / expected) / kDegree, 0.0, 5.0) << "H" << k << " at " << f;
    }
  std::vector<std::string> args{"measure", "--quiet",    "--type",   "sync",        "--size",
                                "16384",   "--sim-room", "unit.wav", "--harmonics", "5"};
  args.insert(args.end(), late.begin(), late.end());
  args.push_back("short.wav");
  const TCliRun run = RunCli(args, folder.Path());
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("the linear response arrives"));
  EXPECT_THAT(run.Err, HasSubstr("use a sync sweep of at least"));
  EXPECT_THAT(run.Err, HasSubstr("\"short.wav\" is saved without harmonic files."));
  EXPECT_FALSE(std::filesystem::exists(folder / "short-h2.wav"));
}

// With the default 16-bit result the harmonic files are float all the
// same, so "distortion" reads the closed forms from them: THD 2.74 % and
// H5 -54.4 dB re H1 within 0.1 dB (rounded to 16 bits, H5 came out up to
// 3.8 dB and THD 2.66 ... 2.84 % off).
// 16-bit WAV and AIFF results: the harmonic files beside them are float
// WAVs either way (AIFF holds no float), and are read as their set.
TEST(CliHarmonics, ASixteenBitResultKeepsItsHarmonicLevels) {
  const TChainDevice device{0.5, {0.1, 0.05, 0.0, 0.5}, {}};
  for (const auto& [result, format] : {std::pair{"dut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                       std::pair{"dut.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
    SCOPED_TRACE(result);
    TScratchFolder folder;
    WriteWithSndfile(folder / "unit.wav", {0.5f}, 44100);
    TCliRun run = RunCli({"measure", "--quiet", "--type", "sync", "--size", "65536", "--sim-room",
                          "unit.wav", "--sim-noise", "-200", "--sim-nonlinear", "0.1,0.05,0,0.5",
                          "--harmonics", "5", result},
                         folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadWithSndfile(folder / result).Format, format);
    EXPECT_EQ(ReadWithSndfile(folder / "dut-h5.wav").Format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    run = RunCli({"distortion", result, "--format", "csv"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_GT(lines.size(), 20u);
    const auto cells = [](const std::string& Line) {
      std::vector<std::string> list;
      std::stringstream in(Line);
      for (std::string cell; std::getline(in, cell, ',');)
        list.push_back(cell);
      return list;
    };
    const std::vector<std::string> header = cells(lines[0]);
    const auto column = [&](const std::string& Name) {
      const auto at = std::find(header.begin(), header.end(), Name);
      EXPECT_NE(at, header.end()) << Name;
      return static_cast<std::size_t>(at - header.begin());
    };
    const std::size_t frequency = column("frequency_hz"), h5 = column("h5_db_re_h1"),
                      thd = column("thd_percent");
    double expectedThd = 0.0;
    for (int k = 2; k <= 5; ++k)
      expectedThd += std::norm(ClosedForm(device, k));
    expectedThd = 100.0 * std::sqrt(expectedThd) / std::abs(ClosedForm(device, 1));
    EXPECT_NEAR(expectedThd, 2.74, 0.005);
    const double h5Expected =
        20.0 * std::log10(std::abs(ClosedForm(device, 5) / ClosedForm(device, 1)));
    int read = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> row = cells(lines[i]);
      const double f = std::stod(row.at(frequency));
      // Up to where the polynomial's folded products stay out of H5's window
      // (PolynomialHarmonics.h) at this rate.
      if (f < 100.0 || f > 2000.0) continue;
      ++read;
      EXPECT_NEAR(std::stod(row.at(thd)) / expectedThd, 1.0, 0.012) << lines[i];
      EXPECT_NEAR(std::stod(row.at(h5)), h5Expected, 0.1) << lines[i];
    }
    EXPECT_EQ(read, 14);
  }
}

// A linear device: every harmonic up to H9 lies more than 100 dB below H1.
TEST(CliHarmonics, LinearDeviceLeavesNoHarmonics) {
  const TChainDevice linear{0.5, {}, {}};
  for (const auto& [rate, type] : {std::pair{44100.0, TExcitationType::etLogSweep},
                                   std::pair{96000.0, TExcitationType::etSyncSweep}}) {
    TScratchFolder folder;
    const TMeasured m = Measure(folder, linear, rate, type, 65536, 9, "ir.wav");
    ASSERT_EQ(m.Responses.HighestOrder(), 9);
    double loudest = -1000.0;
    for (int k = 2; k <= 9; ++k)
      for (double f : Grid(std::min(10000.0, rate / 2 / k))) {
        const double h1 = std::abs(NaiveDft(m.Responses.Linear, f, rate));
        const double hk = std::abs(NaiveDft(m.Responses.Response(k), k * f, rate));
        loudest = std::max(loudest, 20.0 * std::log10(hk / h1));
      }
    std::printf("linear, %g Hz: loudest harmonic %.1f dB re H1\n", rate, loudest);
    EXPECT_LT(loudest, -100.0) << rate;
  }
}

// What --harmonics cannot do is a usage error before anything is measured.
TEST(CliHarmonics, OptionsItCannotServeAreRefused) {
  TScratchFolder folder;
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"--type", "lin", "--harmonics", "2"}, "--harmonics needs a log or sync sweep"},
      {{"--type", "mls", "--harmonics", "3"}, "not MLS Noise"},
      {{"--type", "file", "--harmonics", "5"}, "--type sync"},
      {{"--no-deconvolve", "--harmonics", "2"}, "drop --no-deconvolve or --harmonics"},
      {{"--harmonics", "10"}, "--harmonics"},
      {{"--harmonics", "-1"}, "--harmonics"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"measure", "--quiet"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("ir.wav");
    const TCliRun run = RunCli(args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, 2) << what << "\n" << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << what;
    EXPECT_FALSE(std::filesystem::exists(folder / "ir.wav")) << what;
  }
}

// Beside a result lie only the harmonic files of its own measurement: fewer
// harmonics, none (--harmonics 1) and a refused separation each take away
// what an earlier measurement of that name left, and the refusal (a log
// sweep too short for H3's window) saves the result and exits with 1.
TEST(CliHarmonics, OnlyTheResultsOwnHarmonicsLieBesideIt) {
  TScratchFolder folder;
  const auto present = [&] {
    std::vector<int> orders;
    for (int k = 2; k <= 9; ++k)
      if (std::filesystem::exists(folder / HarmonicFileName("set.wav", k))) orders.push_back(k);
    return orders;
  };
  const auto measure = [&](const std::string& Size, const std::string& Harmonics) {
    return RunCli({"measure", "--quiet", "--size", Size, "--noise-floor", "0", "--max-length", "0",
                   "--bits", "24", "--sim-nonlinear", "0.1,0.05", "--harmonics", Harmonics,
                   "set.wav"},
                  folder.Path());
  };
  TCliRun run = measure("16384", "5");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "set.wav\n");
  EXPECT_EQ(present(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ReadWithSndfile(folder / "set-h2.wav").Format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  run = measure("16384", "3");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(present(), (std::vector<int>{2, 3}));
  run = measure("16384", "1");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(present(), std::vector<int>{});

  measure("16384", "4");
  run = measure("4096", "5");
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("H3 cannot be separated"));
  EXPECT_THAT(run.Err, HasSubstr("Use a sweep of at least"));
  EXPECT_THAT(run.Err, HasSubstr("\"set.wav\" is saved without harmonic files."));
  EXPECT_EQ(ReadWithSndfile(folder / "set.wav").Frames() > 0, true);
  EXPECT_EQ(present(), std::vector<int>{});
}
