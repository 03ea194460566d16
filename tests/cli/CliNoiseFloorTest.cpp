// The noise floor's levels end to end: the simulated device's noise is
// uniform and white, of known peak P, so each octave holds (P^2 / 3) B /
// (fs / 2) of its mean square and the A-weighted level is that density
// integrated under IEC 61672-1's weighting (its closed form, evaluated
// here); in dB SPL with the input's full scale, re full scale without.
#include <cmath>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
constexpr double kRate = 44100;

double AGain(double Hz) {
  const double f2 = Hz * Hz, f1 = 20.598997, f2p = 107.65265, f3 = 737.86223, f4 = 12194.217;
  return f4 * f4 * f2 * f2 /
         ((f2 + f1 * f1) * std::sqrt((f2 + f2p * f2p) * (f2 + f3 * f3)) * (f2 + f4 * f4));
}

// Mean square of the noise as dB re a full-scale sine, for a share of the band.
double Level(double Peak, double Share) {
  return 10 * std::log10(Peak * Peak / 3 * Share / 0.5);
}

TEST(CliNoiseFloor, OctavesAndLAeqOfWhiteNoiseOfKnownLevel) {
  TScratchFolder folder;
  const double peak = std::pow(10.0, -50 / 20.0);
  for (const bool spl : {true, false}) {
    std::vector<std::string> args{"measure", "--quiet", "--sim-noise", "-50",    "--noise-floor",
                                  "9",       "--size",  "8192",        "--json", "ir.wav"};
    if (spl) args.insert(args.begin() + 1, {"--input-full-scale", "110"});
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const double offset = spl ? 110 : 0;
    EXPECT_THAT(run.Out, HasSubstr(spl ? "\"noise_floor\": {\"unit\": \"dB SPL\", \"laeq\": "
                                       : "\"noise_floor\": {\"unit\": \"dBFS\", \"laeq\": "));
    const std::regex octave("\\{\"center_hz\": ([0-9.]+), \"leq\": ([-0-9.]+|null)\\}");
    int checked = 0;
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), octave);
         it != std::sregex_iterator(); ++it) {
      const double centre = std::stod((*it)[1]);
      if (centre < 500 || (*it)[2] == "null") continue;
      // Exact base-10 band edges around the nominal centre.
      const double exact = 1000 * std::pow(10.0, std::round(10 * std::log10(centre / 1000)) / 10);
      const double width = exact * (std::pow(10.0, 0.15) - std::pow(10.0, -0.15));
      // Within half a decibel: the filters' noise bandwidth exceeds the
      // band's by about 0.2 dB, and this is one realisation of the noise
      // (the analysis's own test holds a known spectrum to 0.3 dB).
      EXPECT_NEAR(std::stod((*it)[2]), Level(peak, width / (kRate / 2)) + offset, 0.5) << centre;
      ++checked;
    }
    EXPECT_EQ(checked, 5); // 500 Hz ... 8 kHz; 16 kHz reaches past half the rate
    EXPECT_THAT(run.Out, HasSubstr("{\"center_hz\": 16000, \"leq\": null}"));

    double share = 0;
    const double a1000 = AGain(1000);
    for (double hz = 0.5; hz < kRate / 2; hz += 1)
      share += std::pow(AGain(hz) / a1000, 2) / (kRate / 2);
    std::smatch laeq;
    ASSERT_TRUE(std::regex_search(run.Out, laeq, std::regex("\"laeq\": ([-0-9.]+)")));
    EXPECT_NEAR(std::stod(laeq[1]), Level(peak, share) + offset, 0.1);
  }
  const TCliRun info = RunCli({"info", "ir.wav"}, folder.Path());
  EXPECT_THAT(info.Out, HasSubstr("; Noise floor: LAeq "));
  EXPECT_THAT(info.Out, HasSubstr(" dBFS, octaves 31.5 Hz "));
  const TCliRun none = RunCli({"measure", "--noise-floor", "0", "--json", "x.wav"}, folder.Path());
  EXPECT_THAT(none.Out, HasSubstr("\"noise_floor\": null"));
}
} // namespace
