// "sti" end to end: files written by libsndfile holding a unit impulse
// (STI 1.000 exactly) and a decay of known T (the closed form of the
// exponential decay, within what a noise carrier allows), the table as a
// person reads it, JSON as a strict parser reads it back, the levels the
// result was corrected for, the refusals and the exit codes.
#include <cmath>
#include <fstream>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "analysis/DecaySignals.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
constexpr int kRate = 48000;

std::vector<float> Impulse(double LengthS, std::size_t At) {
  std::vector<float> h(static_cast<std::size_t>(LengthS * kRate), 0.0f);
  h[At] = 0.5f;
  return h;
}

// STI of an exponential decay of T without noise: mean TI over the
// fourteen modulation frequencies (the same m in every band).
double ClosedFormSti(double T) {
  const double hz[] = {0.63, 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10, 12.5};
  double sum = 0;
  for (const double f : hz) {
    const double a = 2 * std::numbers::pi * f * T / 13.82;
    const double m = 1 / std::sqrt(1 + a * a);
    sum += (std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0) + 15) / 30;
  }
  return sum / 14;
}

const std::string kStrictReader = std::string(kStrictJsonPython) + R"(
data = strict_load(sys.argv[1])
for o in data if isinstance(data, list) else [data]:
    print('object', ','.join(o.keys()))
    print('file', o['file'], o['channel'], o['rate'], o['category'], o['level_corrections'])
    print('sti', o['sti'])
    print('band', ','.join(o['bands'][0].keys()), len(o['bands']))
    print('mtf', len(o['bands'][0]['mtf']), min(min(b['mtf']) for b in o['bands']))
    print('snr', [b['snr_db'] for b in o['bands']])
    print('warnings', o['warnings'])
)";
} // namespace

TEST(CliSti, TableOfEachChannel) {
  TScratchFolder folder;
  const std::vector<float> decay = DecayingSignNoise(kRate, 1, 2.5, 0.01, 3);
  WriteWithSndfile(folder / "pair.wav", Interleaved(Impulse(2.5, 480), decay), kRate, 2);
  const TCliRun run = RunCli({"sti", "pair.wav"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 10u + 1 + 10) << run.Out;
  EXPECT_EQ(lines[0], "pair.wav, channel 0: 48000 Hz, STI 1.000 (category A+)");
  EXPECT_EQ(lines[1],
            "  no noise given, uncorrected for level (give --noise-levels, --noise, or --snr)");
  EXPECT_EQ(lines[2], "band    MTI  SNR dB");
  EXPECT_EQ(lines[3], "125   1.000       \u2014");
  EXPECT_EQ(lines[9], "8k    1.000       \u2014");
  EXPECT_THAT(lines[11], StartsWith("pair.wav, channel 1: 48000 Hz, STI "));
  // A noise carrier misses the closed form by up to 0.02.
  const double sti = std::stod(lines[11].substr(lines[11].find("STI ") + 4));
  EXPECT_NEAR(sti, ClosedFormSti(1), 0.02);
}

TEST(CliSti, JsonWithLevelsReadByAStrictParser) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "a.wav", Impulse(2, 100), kRate);
  WriteWithSndfile(folder / "b \"room\".wav", DecayingSignNoise(kRate, 0.5, 2, 0.01, 5), kRate);
  const TCliRun run = RunCli({"sti", "--format", "json", "--speech-level", "60", "--noise-levels",
                              "50,45,40,35,30,25,20", "a.wav", "b \"room\".wav"},
                             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_THAT(run.Err,
              HasSubstr("speech 60.0 dB(A), noise band levels given, corrected for level"));
  std::ofstream(folder / "out.json") << run.Out;
  const std::optional<std::string> out =
      RunPythonScript(kStrictReader, {(folder / "out.json").string()});
  ASSERT_TRUE(out) << "python3 is needed: scripts/install-deps installs it";
  const std::vector<std::string> read = Lines(*out);
  ASSERT_EQ(read.size(), 14u) << *out;
  EXPECT_EQ(read[0],
            "object file,channel,rate,sti,category,level_corrections,noise,bands,warnings");
  EXPECT_EQ(read[1], "file a.wav 0 48000 A+ True");
  EXPECT_EQ(read[3], "band band,center_hz,mti,mtf,snr_db 7");
  EXPECT_THAT(read[4], StartsWith("mtf 14 "));
  // 60 dB(A) of the default spectrum puts the 500 Hz band at 60.0 dB (the
  // others' A-weighted share makes up for its own -3.2 dB): speech 57.5,
  // 60.5, 60, 54, 48, 42, 36 dB against these noise levels.
  EXPECT_EQ(read[5], "snr [7.5, 15.5, 20, 19, 18, 17, 16]");
  EXPECT_EQ(read[6], "warnings []");
  EXPECT_THAT(read[8], StartsWith("file b \"room\".wav 0 48000 "));
  EXPECT_THAT(read[8], ::testing::EndsWith(" True"));
  // The impulse loses only what the levels take: less than 1, more than the room.
  EXPECT_LT(std::stod(read[2].substr(4)), 0.995);
  EXPECT_LT(std::stod(read[9].substr(4)), std::stod(read[2].substr(4)));
}

TEST(CliSti, RefusalsAndExitCodes) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "good.wav", Impulse(2, 0), kRate);
  // Cut off at 1.5 s while still decaying (T = 4 s: 22 dB down at its end).
  WriteWithSndfile(folder / "short.wav", DecayingSignNoise(kRate, 4, 1.51, 0.01, 7), kRate);
  std::vector<float> nan = Impulse(2, 0);
  nan[1000] = NAN;
  WriteWithSndfile(folder / "nan.wav", nan, kRate);
  WriteWithSndfile(folder / "low.wav", std::vector<float>(40000, 0.25f), 16000);
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    const char* Err;
  };
  const TCase cases[] = {
      {{"sti", "short.wav"},
       1,
       "too short for the STI: it lasts 1.500 s after its onset, less than the 1.6 s the slowest "
       "modulation (0.63 Hz) needs, and is cut off while still decaying"},
      {{"sti", "nan.wav"}, 1, "\"nan.wav\""},
      {{"sti", "low.wav"}, 1, "at least 22.5 kHz"},
      {{"sti", "good.wav", "short.wav"}, 1, "1 of 2 files could not be analysed"},
      {{"sti", "--snr", "10", "--speech-level", "60", "good.wav"}, 2, "--snr"},
      {{"sti", "--snr", "10", "--noise-levels", "1,2,3,4,5,6,7", "good.wav"}, 2, "--snr"},
      {{"sti", "--noise-levels", "40,40,40", "good.wav"}, 2, "is not seven band levels"},
      {{"sti", "--snr", "nan", "good.wav"}, 2, "is no speech-to-noise ratio"},
      {{"sti", "--channel", "1", "good.wav"}, 1, "has 1 channel: --channel 1"},
      {{"sti", "--snr", "inf", "good.wav"}, 0, ""},
  };
  for (const TCase& c : cases) {
    const std::string what = ::testing::PrintToString(c.Args);
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode) << what << '\n' << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Err)) << what;
  }
  // Of several files, the good one is still printed.
  const TCliRun both = RunCli({"sti", "good.wav", "short.wav"}, folder.Path());
  EXPECT_THAT(both.Out, StartsWith("good.wav, channel 0: 48000 Hz, STI 1.000 (category A+)"));
}
