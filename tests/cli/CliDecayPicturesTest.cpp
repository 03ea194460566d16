// "waterfall" and "spectrogram" end to end: the numbers they write of a
// decaying sine fall at its closed-form rate, 20 lg(e) / tau dB per second;
// their JSON passes a strict parser with a level for every point of both
// axes; a damaged file is refused.
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;
constexpr double kTone = 1000, kTau = 0.020;

std::vector<float> DecayingSine(double LengthS) {
  std::vector<float> h(static_cast<std::size_t>(LengthS * kRate));
  for (std::size_t n = 0; n < h.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    h[n] =
        static_cast<float>(0.5 * std::exp(-t / kTau) * std::sin(2 * std::numbers::pi * kTone * t));
  }
  return h;
}

// The least-squares slope in dB per second of the CSV's levels at the
// frequency nearest kTone, over times From ... To ms.
double SlopeAtTone(const std::string& Csv, double FromMs, double ToMs) {
  const std::vector<std::string> lines = Lines(Csv);
  EXPECT_EQ(lines.at(0), "time_ms,frequency_hz,level_db");
  std::map<double, std::map<double, double>> levels; // frequency, time
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    double t = 0, f = 0, level = 0;
    char comma = 0;
    row >> t >> comma >> f >> comma >> level;
    EXPECT_FALSE(row.fail()) << lines[i];
    levels[f][t] = level;
  }
  double nearest = 0;
  for (const auto& [f, row] : levels)
    if (std::abs(std::log(f / kTone)) < std::abs(std::log(nearest / kTone))) nearest = f;
  double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
  for (const auto& [ms, level] : levels[nearest]) {
    if (ms < FromMs || ms > ToMs) continue;
    const double t = ms / 1000;
    n += 1, st += t, sl += level, stt += t * t, stl += t * level;
  }
  EXPECT_GE(n, 5);
  return (n * stl - st * sl) / (n * stt - st * st);
}

// Time and frequency counts, whether every row holds a value (or null) per
// frequency, and whether any is null.
const char* const kMatrixShape = R"(
import json, sys
d = json.load(open(sys.argv[1]))
rows = d["level_db"]
print(len(d["time_ms"]), len(d["frequency_hz"]), len(rows),
      all(len(r) == len(d["frequency_hz"]) for r in rows), d["kind"],
      "gaps" if any(v is None for r in rows for v in r) else "full")
)";
} // namespace

TEST(CliDecayPictures, LevelsFallAtTheClosedFormRate) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "sine.wav", DecayingSine(0.5), kRate);
  const double expected = -20 * std::log10(std::numbers::e) / kTau;
  // Steps of 2 ms and 1 ms: whole periods of the tone, so each slice and
  // frame holds the same waveform, scaled.
  struct TCase {
    std::vector<std::string> Args;
    double FromMs, ToMs;
  };
  const TCase cases[] = {
      {{"waterfall", "sine.wav", "--slices", "31", "--range", "60", "--rise", "1"}, 1.5, 60},
      {{"spectrogram", "sine.wav", "--window", "4", "--overlap", "75", "--range", "80"}, 2.5, 80},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.Args[0] << ": " << run.Err;
    EXPECT_NEAR(SlopeAtTone(run.Out, c.FromMs, c.ToMs), expected, 0.03 * std::abs(expected))
        << c.Args[0];
  }
}

TEST(CliDecayPictures, JsonHoldsALevelForEveryPointAndParsesStrictly) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "sine.wav", DecayingSine(0.5), kRate);
  struct TCase {
    std::vector<std::string> Args;
    std::string Shape; // times, frequencies, rows, rectangular, kind, gaps
  };
  // 5 Hz to 24 kHz: 587 points at 48 per octave; 20 Hz up: 246 at 24. The
  // waterfall's slices, 138 ms (the decay span) to 78 ms long, leave out
  // the frequencies below 7 to 13 Hz (null).
  const TCase cases[] = {
      {{"waterfall", "sine.wav", "--slices", "12", "--range", "60", "--from", "5", "--format",
        "json"},
       "12 587 12 True waterfall gaps\n"},
      {{"waterfall", "sine.wav", "--smooth", "1/6", "--from", "100", "--to", "10000", "--ppo", "12",
        "--format", "json"},
       "30 80 30 True waterfall full\n"},
      {{"spectrogram", "sine.wav", "--window", "10", "--overlap", "50", "--range", "100",
        "--format", "json"},
       "21 246 21 True spectrogram full\n"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(StrictJson(run.Out, folder.Path()), "ok\n") << run.Out.substr(0, 500);
    EXPECT_EQ(RunPythonScript(kMatrixShape, {(folder / "out.json").string()}), c.Shape)
        << c.Args[0];
  }
}

TEST(CliDecayPictures, BadSamplesAndSettingsAreRefused) {
  TScratchFolder folder;
  std::vector<float> h = DecayingSine(0.1);
  WriteWithSndfile(folder / "sine.wav", h, kRate);
  h[300] = std::nanf("");
  WriteWithSndfile(folder / "nan.wav", h, kRate);
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Says;
  };
  const TCase cases[] = {
      {{"waterfall", "nan.wav"}, 1, "NaN at frame 300"},
      {{"spectrogram", "nan.wav"}, 1, "NaN at frame 300"},
      {{"waterfall", "sine.wav", "--range", "500"}, 1, "choose a shorter --range"},
      {{"spectrogram", "sine.wav", "--to", "30000"}, 2, "half the rate"},
      {{"waterfall", "sine.wav", "--smooth", "1/5"}, 2, "no smoothing"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args[1] << " " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
    EXPECT_EQ(run.Out, "");
  }
}
