// measure --sweep-from/--sweep-to/--fade-in/--fade-out: a flat room measured
// with a sweep over part of the band is flat inside it, with both fades too
// (the deconvolution's band limit); the harmonics follow the range; a range
// that no sweep can take is a usage error.
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
// A sample-exact measurement of a unit room of gain 0.5 (below full scale:
// the input must not clip) in Folder, with Args, into ir.wav.
TCliRun MeasureHalfRoom(const TScratchFolder& Folder, const std::vector<std::string>& Args) {
  std::vector<float> unit(1024, 0.0f);
  unit[0] = 0.5f;
  WriteWithSndfile(Folder / "unit.wav", unit, 44100);
  std::vector<std::string> args{
      "measure",       "--quiet", "--sim-room",     "unit.wav", "--sim-noise", "-200",
      "--noise-floor", "0",       "--no-normalize", "--bits",   "32"};
  args.insert(args.end(), Args.begin(), Args.end());
  args.push_back("ir.wav");
  return RunCli(args, Folder.Path());
}

TEST(CliSweepRange, AFlatRoomIsFlatInsideTheRange) {
  TScratchFolder folder;
  for (const char* type : {"log", "lin", "sync"}) {
    const TCliRun measured = MeasureHalfRoom(
        folder, {"--type", type, "--sweep-from", "200", "--sweep-to", "10000", "--fade-in", "10"});
    ASSERT_EQ(measured.ExitCode, 0) << type << ": " << measured.Err;
    const TCliRun listed = RunCli({"response", "--smooth", "1/6", "--from", "400", "--to", "5000",
                                   "--phase", "none", "--ppo", "6", "ir.wav"},
                                  folder.Path());
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    const std::vector<double> levels = FrdLevels(listed.Out);
    ASSERT_GT(levels.size(), 20u);
    for (const double db : levels)
      EXPECT_NEAR(db, 20 * std::log10(0.5), 0.1) << type;
  }
  const TCliRun harmonics =
      RunCli({"measure", "--quiet", "--sim-nonlinear", "0.1", "--type", "sync", "--sweep-from",
              "100", "--sweep-to", "16000", "--harmonics", "3", "--size", "131072", "h.wav"},
             folder.Path());
  EXPECT_EQ(harmonics.ExitCode, 0) << harmonics.Err;
}

// Both fades on a sweep over part of the band leave next to nothing of the
// excitation outside it: a sample-exact unit loopback (gain 0.5) must still
// read 20 lg 0.5 within 0.1 dB wherever the sweep played at full level,
// from the end of the fade-in's sweep (f1 (f2/f1)^(Tin/T) for the log
// sweeps, f1 + (f2 - f1) Tin/T for the linear) to the start of the
// fade-out's, by a naive double-precision DFT of the saved response.
TEST(CliSweepRange, AUnitLoopbackIsFlatBetweenBothFades) {
  TScratchFolder folder;
  const struct {
    const char* Type;
    double From, To, FadeMs;
    const char* Size; // a longer transform finds the minimum phase on a coarser grid
  } cases[] = {
      {"log", 100, 10000, 50, "65536"},  {"lin", 100, 10000, 50, "65536"},
      {"sync", 100, 10000, 50, "65536"}, {"log", 1000, 2000, 20, "65536"},
      {"log", 20, 20000, 100, "65536"},  {"log", 100, 10000, 50, "262144"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.Type) + " " + std::to_string(c.From) + " ... " +
                             std::to_string(c.To) + " Hz, " + c.Size;
    const std::string fade = std::to_string(c.FadeMs);
    const TCliRun measured =
        MeasureHalfRoom(folder, {"--type", c.Type, "--sweep-from", std::to_string(c.From),
                                 "--sweep-to", std::to_string(c.To), "--fade-in", fade,
                                 "--fade-out", fade, "--size", c.Size, "--json"});
    ASSERT_EQ(measured.ExitCode, 0) << what << ": " << measured.Err;
    const TSound ir = ReadWithSndfile(folder / "ir.wav");
    ASSERT_EQ(ir.SampleRate, 44100);
    // The sweep's length, as measure reports it.
    const std::size_t at = measured.Out.find("\"samples\": ");
    ASSERT_NE(at, std::string::npos) << measured.Out;
    const double seconds = std::stod(measured.Out.substr(at + 11)) / 44100;
    const double share = c.FadeMs / 1000 / seconds;
    const bool log = std::string(c.Type) != "lin";
    const auto sweptAt = [&](double Share) {
      return log ? c.From * std::pow(c.To / c.From, Share) : c.From + (c.To - c.From) * Share;
    };
    const double low = sweptAt(share), high = sweptAt(1 - share);
    ASSERT_LT(low * 1.1, high / 1.1) << what;
    for (int k = 0; k <= 12; ++k) {
      const double hz = low * 1.1 * std::pow(high / low / 1.21, k / 12.0);
      double re = 0, im = 0;
      for (std::size_t n = 0; n < ir.Samples.size(); ++n) {
        const double phase = -2 * std::numbers::pi * hz * static_cast<double>(n) / 44100;
        re += ir.Samples[n] * std::cos(phase);
        im += ir.Samples[n] * std::sin(phase);
      }
      EXPECT_NEAR(10 * std::log10(re * re + im * im), 20 * std::log10(0.5), 0.1)
          << what << " at " << hz << " Hz";
    }
  }
}

TEST(CliSweepRange, RefusesARangeNoSweepCanTake) {
  TScratchFolder folder;
  const struct {
    std::vector<std::string> Args;
    const char* Expected;
  } cases[] = {
      {{"--sweep-from", "0.5"}, "within 1 Hz and half the rate (22050 Hz)"},
      {{"--sweep-to", "30000"}, "within 1 Hz and half the rate"},
      {{"--sweep-from", "5000", "--sweep-to", "1000"}, "below --sweep-to"},
      {{"--fade-in", "1000", "--fade-out", "1000"}, "longer than the sweep"},
      {{"--type", "mls", "--sweep-from", "100"}, "shape a sweep: choose --type log, lin or sync"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"measure", "--quiet"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("x.wav");
    const TCliRun run = RunCli(args, folder.Path());
    EXPECT_EQ(run.ExitCode, 2) << c.Expected << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Expected));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}
} // namespace
