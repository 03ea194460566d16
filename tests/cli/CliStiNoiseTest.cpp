// Where "sti" takes its noise from, end to end:
//  - --noise FILE: a recording of sines at the seven band centres at known
//    levels, written by libsndfile with a record that holds the input's
//    full scale; its octave Leq read back (through the speech-to-noise
//    ratios against speech band levels given) within 0.3 dB, and the STI
//    of a unit impulse under those levels against the masking rule worked
//    out here from the levels themselves;
//  - the refusal of an uncalibrated recording, and --input-full-scale for it;
//  - the result's own noise floor: a calibrated measurement on the
//    simulated device with white noise of known peak, whose octave levels
//    have a closed form, preferred to --snr and named in the output.
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;
constexpr double kFullScaleDb = 100;
const double kSpeech[7] = {64, 66, 68, 66, 62, 58, 54};
const double kNoise[7] = {60, 58, 56, 54, 52, 50, 48};
const char* const kSpeechArg = "64,66,68,66,62,58,54";

// Mid-band frequencies of the octaves 125 Hz ... 8 kHz (base ten).
double CentreHz(int Band) {
  return 1000 * std::pow(10.0, 0.3 * (Band - 3));
}

// Samples written by libsndfile as 32-bit float WAV, with Comment as the
// INFO record's ICMT when not empty.
void WriteRecorded(const std::filesystem::path& File, const std::vector<float>& Samples,
                   const std::string& Comment) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(File.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!Comment.empty()) {
    EXPECT_EQ(sf_set_string(file, SF_STR_COMMENT, Comment.c_str()), 0);
  }
  const auto frames = static_cast<sf_count_t>(Samples.size());
  EXPECT_EQ(sf_writef_float(file, Samples.data(), frames), frames);
  sf_close(file);
}

// Four seconds of the seven sines, each at its kNoise level in dB SPL with
// the input's full scale at kFullScaleDb (a sine peaking at 1.0).
std::vector<float> NoiseOfKnownSpectrum() {
  std::vector<float> noise(static_cast<std::size_t>(4 * kRate));
  for (std::size_t n = 0; n < noise.size(); ++n) {
    double sum = 0;
    for (int k = 0; k < 7; ++k)
      sum += std::pow(10.0, (kNoise[k] - kFullScaleDb) / 20) *
             std::sin(2 * std::numbers::pi * CentreHz(k) * static_cast<double>(n) / kRate + k);
    noise[n] = static_cast<float>(sum);
  }
  return noise;
}

// The STI of a unit impulse (m = 1 at every modulation frequency) under
// speech and noise band levels: the masking of the band below from its
// total level, the reception threshold, the male weights.
double HandSti(const double* Speech, const double* Noise) {
  const double art[7] = {46, 27, 12, 6.5, 7.5, 8, 12};
  const double alpha[7] = {0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173};
  const double beta[6] = {0.085, 0.078, 0.065, 0.011, 0.047, 0.095};
  double mti[7];
  for (int k = 0; k < 7; ++k) {
    const double is = std::pow(10.0, Speech[k] / 10), in = std::pow(10.0, Noise[k] / 10);
    double iam = 0;
    if (k > 0) {
      const double below = std::pow(10.0, Speech[k - 1] / 10) + std::pow(10.0, Noise[k - 1] / 10);
      const double l = 10 * std::log10(below);
      const double am = l < 63 ? 0.5 * l - 65 : l < 67 ? 1.8 * l - 146.9 : 0.5 * l - 59.8;
      iam = below * std::pow(10.0, am / 10);
    }
    const double m = is / (is + in + iam + std::pow(10.0, art[k] / 10));
    mti[k] = (std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0) + 15) / 30;
  }
  double sti = 0;
  for (int k = 0; k < 7; ++k)
    sti += alpha[k] * mti[k] - (k < 6 ? beta[k] * std::sqrt(mti[k] * mti[k + 1]) : 0);
  return sti;
}

// One object of sti's JSON, read by a strict parser: its noise source, the
// STI, and the seven ratios.
struct TRead {
  std::string Noise;
  double Sti = 0;
  std::vector<double> Snr;
};

TRead ReadJson(const std::string& Out, const TScratchFolder& Folder) {
  std::ofstream(Folder / "out.json") << Out;
  const std::optional<std::string> read = RunPythonScript(std::string(kStrictJsonPython) + R"(
o = strict_load(sys.argv[1])
print(o['noise'], o['sti'], *[b['snr_db'] for b in o['bands']])
)",
                                                          {(Folder / "out.json").string()});
  EXPECT_TRUE(read) << "python3 is needed: scripts/install-deps installs it";
  TRead result;
  std::istringstream in(read.value_or(""));
  in >> result.Noise >> result.Sti;
  for (double snr = 0; in >> snr;)
    result.Snr.push_back(snr);
  return result;
}

std::vector<float> UnitImpulse() {
  std::vector<float> h(static_cast<std::size_t>(2 * kRate), 0.0f);
  h[100] = 0.5f;
  return h;
}
} // namespace

TEST(CliStiNoise, RecordingOfKnownSpectrum) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "unit.wav", UnitImpulse(), kRate);
  const std::vector<float> noise = NoiseOfKnownSpectrum();
  WriteRecorded(folder / "noise.wav", noise,
                "Excitation: none; Input full scale: 100 dB SPL; Output full scale: none");
  WriteRecorded(folder / "plain.wav", noise, "");
  const double expected = HandSti(kSpeech, kNoise);
  EXPECT_LT(expected, 0.9); // the levels take a good part of the index
  struct TCase {
    std::vector<std::string> Noise;
    const char* Text;
  };
  const TCase cases[] = {
      {{"--noise", "noise.wav"},
       "noise from \"noise.wav\" (its octave Leq, input full scale 100 dB SPL (its record))"},
      {{"--noise", "plain.wav", "--input-full-scale", "100"},
       "noise from \"plain.wav\" (its octave Leq, input full scale 100 dB SPL)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Noise[1]);
    std::vector<std::string> args{"sti", "--format", "json", "--speech-levels", kSpeechArg};
    args.insert(args.end(), c.Noise.begin(), c.Noise.end());
    args.push_back("unit.wav");
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Text));
    const TRead read = ReadJson(run.Out, folder);
    EXPECT_EQ(read.Noise, "noise-file");
    ASSERT_EQ(read.Snr.size(), 7u);
    double levels[7];
    for (int k = 0; k < 7; ++k) {
      levels[k] = kSpeech[k] - read.Snr[static_cast<std::size_t>(k)];
      EXPECT_NEAR(levels[k], kNoise[k], 0.3) << k;
    }
    // The rule on the levels read back, to the three decimals shown; on the
    // levels the sines were made with, within what 0.3 dB moves it.
    EXPECT_NEAR(read.Sti, HandSti(kSpeech, levels), 0.0006);
    EXPECT_NEAR(read.Sti, expected, 0.01);
  }
}

TEST(CliStiNoise, RefusesWhatIsNotCalibratedOrDoesNotFit) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "unit.wav", UnitImpulse(), kRate);
  WriteRecorded(folder / "plain.wav", NoiseOfKnownSpectrum(), "");
  WriteRecorded(folder / "silent.wav", std::vector<float>(kRate, 0.0f),
                "Input full scale: 100 dB SPL");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    const char* Err;
  };
  const TCase cases[] = {
      {{"sti", "--noise", "plain.wav", "unit.wav"}, 1, "\"plain.wav\" is not calibrated"},
      {{"sti", "--noise", "silent.wav", "unit.wav"}, 1, "empty or silent"},
      {{"sti", "--noise", "missing.wav", "unit.wav"}, 1, "missing.wav"},
      {{"sti", "--input-full-scale", "100", "unit.wav"}, 2, "give --noise FILE with it"},
      {{"sti", "--noise", "plain.wav", "--noise-levels", "1,2,3,4,5,6,7", "unit.wav"},
       2,
       "--noise"},
      {{"sti", "--noise", "plain.wav", "--snr", "10", "unit.wav"}, 2, "--snr"},
  };
  for (const TCase& c : cases) {
    const std::string what = ::testing::PrintToString(c.Args);
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode) << what << '\n' << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Err)) << what;
  }
}

// White noise uniform in [-P, P] holds (P^2 / 3) B / (fs / 2) of its mean
// square in a band of width B: its octave levels, dB SPL.
TEST(CliStiNoise, TheResultsOwnNoiseFloor) {
  TScratchFolder folder;
  const double peakDb = -40;
  const double peak = std::pow(10.0, peakDb / 20);
  double closed[7];
  std::string closedArg;
  for (int k = 0; k < 7; ++k) {
    const double width = CentreHz(k) * (std::pow(10.0, 0.15) - std::pow(10.0, -0.15));
    closed[k] = 10 * std::log10(peak * peak / 3 * width / (kRate / 2.0) / 0.5) + kFullScaleDb;
    closedArg += (k ? "," : "") + std::to_string(closed[k]);
  }
  for (const bool calibrated : {true, false}) {
    SCOPED_TRACE(calibrated);
    std::vector<std::string> measure{"measure",     "--quiet", "--rate",        "48000",
                                     "--sim-noise", "-40",     "--noise-floor", "9",
                                     "--size",      "131072",  "ir.wav"};
    if (calibrated) measure.insert(measure.begin() + 1, {"--input-full-scale", "100"});
    const TCliRun took = RunCli(measure, folder.Path());
    ASSERT_EQ(took.ExitCode, 0) << took.Err;

    const TCliRun own =
        RunCli({"sti", "--format", "json", "--speech-levels", kSpeechArg, "ir.wav"}, folder.Path());
    ASSERT_EQ(own.ExitCode, 0) << own.Err;
    const TRead read = ReadJson(own.Out, folder);
    if (!calibrated) {
      EXPECT_EQ(read.Noise, "none");
      EXPECT_THAT(own.Err, HasSubstr("its recorded noise floor is in dBFS (the input was not "
                                     "calibrated), not used"));
      continue;
    }
    EXPECT_EQ(read.Noise, "noise-floor");
    EXPECT_THAT(own.Err, HasSubstr("noise the result's own noise floor (its record), corrected"));
    ASSERT_EQ(read.Snr.size(), 7u);
    // Half a decibel: one realisation of the noise, the filters' noise
    // bandwidth a little above the band's, the record's 0.1 dB steps.
    for (int k = 0; k < 7; ++k)
      EXPECT_NEAR(kSpeech[k] - read.Snr[static_cast<std::size_t>(k)], closed[k], 0.5) << k;
    // The same as the closed form's levels given.
    const TCliRun given = RunCli({"sti", "--format", "json", "--speech-levels", kSpeechArg,
                                  "--noise-levels", closedArg, "ir.wav"},
                                 folder.Path());
    ASSERT_EQ(given.ExitCode, 0) << given.Err;
    EXPECT_NEAR(ReadJson(given.Out, folder).Sti, read.Sti, 0.01);
    EXPECT_LT(read.Sti, 0.95);
    // Before --snr, and the table says so.
    const TCliRun table = RunCli({"sti", "--snr", "30", "ir.wav"}, folder.Path());
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    EXPECT_THAT(table.Out, HasSubstr("  speech 60.0 dB(A) (the default), noise the result's own "
                                     "noise floor (its record), corrected for level (masking, "
                                     "reception threshold); --snr not used: the recorded noise "
                                     "comes first\n"));
  }
}
