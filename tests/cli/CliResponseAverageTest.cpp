// "response --average" against closed forms: two responses of known
// magnitudes, a single impulse of 0.5 and a pair 0.25, 0.125 k samples
// apart (|H2| = |0.25 + 0.125 e^(-jwk)|), 200 samples later. Power:
// 10 lg((|H1|^2 + |H2|^2) / 2); vector, aligned at the onsets:
// |(0.5 + H2) / 2|; dB: the mean of the two levels. Without the alignment
// the vector average would swing with the 200 samples' delay instead.
#include <cmath>
#include <complex>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;
constexpr int kLength = 4096, kFirst = 100, kSecond = 300, kEcho = 40;

// frequency, magnitude dB of a CSV listing.
std::vector<std::pair<double, double>> Levels(const std::string& Csv) {
  std::vector<std::pair<double, double>> levels;
  const std::vector<std::string> lines = Lines(Csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t comma = lines[i].find(',');
    levels.emplace_back(std::stod(lines[i].substr(0, comma)),
                        std::stod(lines[i].substr(comma + 1)));
  }
  return levels;
}

std::complex<double> SecondResponse(double Hz) {
  const double w = 2 * std::numbers::pi * Hz / kRate;
  return 0.25 + 0.125 * std::polar(1.0, -w * kEcho);
}

struct TAverageCase {
  std::string How;
  double (*Expected)(double Hz);
};
const TAverageCase kCases[] = {
    {"power",
     [](double Hz) { return 10 * std::log10((0.25 + std::norm(SecondResponse(Hz))) / 2); }},
    {"vector",
     [](double Hz) { return 20 * std::log10(std::abs((0.5 + SecondResponse(Hz)) / 2.0)); }},
    {"db",
     [](double Hz) {
       return (20 * std::log10(0.5) + 20 * std::log10(std::abs(SecondResponse(Hz)))) / 2;
     }},
};

class CliResponseAverage : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<float> first(kLength, 0.0f), second(kLength, 0.0f);
    first[kFirst] = 0.5f;
    second[kSecond] = 0.25f;
    second[kSecond + kEcho] = 0.125f;
    WriteWithSndfile(Folder / "near.wav", first, kRate);
    WriteWithSndfile(Folder / "far.wav", second, kRate);
    WriteWithSndfile(Folder / "other.wav", first, 44100);
  }
  TScratchFolder Folder;
};
} // namespace

TEST_F(CliResponseAverage, PowerVectorAndDbAgainstClosedForms) {
  for (const TAverageCase& c : kCases) {
    const TCliRun run = RunCli(
        {"response", "--average", c.How, "--format", "csv", "near.wav", "far.wav"}, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.How << run.Err;
    const std::vector<std::pair<double, double>> levels = Levels(run.Out);
    ASSERT_GT(levels.size(), 400u) << c.How;
    double worst = 0;
    for (const auto& [hz, db] : levels)
      worst = std::max(worst, std::abs(db - c.Expected(hz)));
    // The listing's four decimals, and float samples.
    EXPECT_LT(worst, 1e-3) << c.How;
    EXPECT_EQ(Lines(run.Out)[0].find("phase") != std::string::npos, c.How == "vector") << c.How;
  }
}

TEST_F(CliResponseAverage, TheHeaderSaysHowTheyWereAveraged) {
  const TCliRun vector =
      RunCli({"response", "--average", "vector", "near.wav", "far.wav"}, Folder.Path());
  ASSERT_EQ(vector.ExitCode, 0) << vector.Err;
  // Onsets at 99 and 299: the first response moved by 200 samples.
  EXPECT_THAT(vector.Out, HasSubstr("* Average: vector average of 2 files (near.wav, far.wav), "
                                    "aligned at their onsets first (delayed by 200, 0 "
                                    "samples)\n"));
  const TCliRun power = RunCli(
      {"response", "--average", "power", "--format", "json", "near.wav", "far.wav"}, Folder.Path());
  ASSERT_EQ(power.ExitCode, 0) << power.Err;
  EXPECT_THAT(power.Out, HasSubstr("\"average\": \"power average of 2 files (near.wav, far.wav); "
                                   "the phase dropped\""));
  EXPECT_EQ(StrictJson(power.Out, Folder.Path()), "ok\n");
}

TEST_F(CliResponseAverage, Refusals) {
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  };
  const TCase cases[] = {
      {{"response", "near.wav", "far.wav"}, 2, "several are listed as one curve with --average"},
      {{"response", "--average", "power", "near.wav"}, 2, "needs two files or more"},
      {{"response", "--average", "db", "--phase", "raw", "near.wav", "far.wav"},
       2,
       "drops the phase"},
      {{"response", "--average", "power", "near.wav", "other.wav"}, 1, "an average needs one rate"},
      {{"response", "--average", "mean", "near.wav", "far.wav"}, 2, "--average"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, Folder.Path());
    EXPECT_EQ(run.ExitCode, c.Exit) << c.Says << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
  }
}
