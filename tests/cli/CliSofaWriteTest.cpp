// SOFA files written by "convert" and "measure", read back by Python's
// netCDF4 module (python3-netcdf4, an independent reader of netCDF-4/HDF5):
// the convention's attributes and variables, shapes, and samples equal to
// the WAV files they came from, read by libsndfile.
#include <cmath>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;

std::vector<float> RandomSamples(std::size_t Count, uint32_t Seed) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<float> samples(Count);
  for (float& v : samples)
    v = value(random);
  return samples;
}

// Python that checks a SOFA file against the WAV files given after it (one
// per emitter, read by libsndfile into raw float32 files NAME.raw, their
// channels the receivers) and prints "ok" or what differs.
const char* const kCheckSofa = R"(import sys, numpy, netCDF4
sofa, convention, receivers = sys.argv[1], sys.argv[2], int(sys.argv[3])
raws = sys.argv[4:]
d = netCDF4.Dataset(sofa)
bad = []
def need(ok, what):
    if not ok: bad.append(what)
need(d.data_model == 'NETCDF4', 'model ' + d.data_model)
mimo = convention == 'SingleRoomMIMOSRIR'
fixed = {'Conventions': 'SOFA', 'Version': '2.1', 'SOFAConventions': convention,
         'SOFAConventionsVersion': '1.0', 'DataType': 'FIR'}
for k, v in fixed.items():
    need(k in d.ncattrs() and d.getncattr(k) == v, k)
for k in ['APIName', 'APIVersion', 'AuthorContact', 'Comment', 'License', 'Organization',
          'RoomType', 'DateCreated', 'DateModified', 'Title'] + (['DatabaseName'] if mimo else []):
    need(k in d.ncattrs(), 'attribute ' + k)
waves = [numpy.fromfile(r, dtype=numpy.float32).reshape(-1, receivers) for r in raws]
n = max(w.shape[0] for w in waves)
e = len(waves)
dims = {k: len(v) for k, v in d.dimensions.items()}
need(dims == {'I': 1, 'C': 3, 'M': 1, 'R': receivers, 'E': e, 'N': n}, 'dims ' + str(dims))
positions = ['ListenerPosition', 'ReceiverPosition', 'SourcePosition', 'EmitterPosition']
if mimo: positions += ['ListenerView', 'ListenerUp', 'SourceView', 'SourceUp']
for p in positions:
    v = d.variables.get(p)
    need(v is not None and v.Type == 'cartesian' and v.Units == 'metre', p)
    need(v is not None and not numpy.any(v[:]) and 'not given' in v.Comment, p + ' zero')
need(d['ReceiverPosition'].shape == (receivers, 3), 'receiver positions')
need(d['EmitterPosition'].shape == (e, 3), 'emitter positions')
need(float(d['Data.SamplingRate'][0]) == 48000 and d['Data.SamplingRate'].Units == 'hertz', 'rate')
need(not numpy.any(d['Data.Delay'][:]), 'delay')
ir = d['Data.IR'][:]
need(ir.shape == ((1, receivers, n, e) if mimo else (1, receivers, n)), 'shape ' + str(ir.shape))
if not mimo: ir = ir[..., numpy.newaxis]
if ir.shape == (1, receivers, n, e):
    for k, w in enumerate(waves):
        expected = numpy.zeros((n, receivers))
        expected[:w.shape[0]] = w
        need(numpy.array_equal(ir[0, :, :, k], expected.T), 'samples of emitter %d' % k)
print('ok' if not bad else '; '.join(bad))
print(d.Comment)
)";

// Each WAV as raw floats beside it, for numpy; returns the raw files.
std::vector<std::string> RawCopies(const TScratchFolder& Folder,
                                   const std::vector<std::string>& Wavs) {
  std::vector<std::string> raws;
  for (const std::string& wav : Wavs) {
    const TSound sound = ReadWithSndfile(Folder / wav);
    raws.push_back((Folder / (wav + ".raw")).string());
    std::ofstream(raws.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(sound.Samples.data()),
               static_cast<std::streamsize>(sound.Samples.size() * sizeof(float)));
  }
  return raws;
}

std::vector<std::string> CheckSofa(const TScratchFolder& Folder, const std::string& Sofa,
                                   const std::string& Convention, int Receivers,
                                   const std::vector<std::string>& Wavs) {
  std::vector<std::string> args{(Folder / Sofa).string(), Convention, std::to_string(Receivers)};
  for (const std::string& raw : RawCopies(Folder, Wavs))
    args.push_back(raw);
  const std::optional<std::string> out = RunPythonScript(kCheckSofa, args);
  if (!out) ADD_FAILURE() << "python3-netcdf4 is needed: scripts/install-deps installs it";
  return out ? Lines(*out) : std::vector<std::string>{};
}
} // namespace

TEST(CliSofaWrite, ConvertAStereoWavToGeneralFir) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "ir.wav", RandomSamples(2 * 3000, 1), kRate, 2);
  const TCliRun run = RunCli({"convert", "ir.wav", "ir.sofa"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines = CheckSofa(folder, "ir.sofa", "GeneralFIR", 2, {"ir.wav"});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ok");
  EXPECT_EQ(lines[1], "From \"ir.wav\".");
}

// Four loudspeakers into two microphones: an emitter per file, the shorter
// files padded with zeros.
TEST(CliSofaWrite, FourEmittersTwoReceiversAsSingleRoomMimo) {
  TScratchFolder folder;
  std::vector<std::string> args{"convert", "--emitters"}, wavs;
  for (int e = 0; e < 4; ++e) {
    wavs.push_back("o" + std::to_string(e) + ".wav");
    WriteWithSndfile(folder / wavs.back(),
                     RandomSamples(2 * static_cast<std::size_t>(2000 + 100 * e), 10 + e), kRate, 2);
    args.push_back(wavs.back());
  }
  args.push_back("set.sofa");
  const TCliRun run = RunCli(args, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines =
      CheckSofa(folder, "set.sofa", "SingleRoomMIMOSRIR", 2, wavs);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ok");
  EXPECT_EQ(lines[1], "Emitter 0: From \"o0.wav\".");
  EXPECT_EQ(lines[4], "Emitter 3: From \"o3.wav\".");
}

// The result of a run on the simulated device, and its INFO record's facts
// in the Comment.
TEST(CliSofaWrite, MeasureIntoSofaKeepsTheWavResultBesideIt) {
  TScratchFolder folder;
  std::vector<float> room(400, 0.0f);
  room[10] = 0.5f;
  room[200] = -0.25f;
  WriteWithSndfile(folder / "room.wav", room, kRate);
  const TCliRun run =
      RunCli({"measure", "--quiet", "--sim-room", "room.wav", "--sim-noise", "-200",
              "--noise-floor", "0", "--rate", "48000", "--size", "8192", "ir?.sofa"},
             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "ir1.wav\nir1.sofa\n");
  const TSound wav = ReadWithSndfile(folder / "ir1.wav");
  EXPECT_EQ(wav.Format & 0xFFFF, 0x0006) << "32-bit float unless --bits says otherwise";
  const std::vector<std::string> lines =
      CheckSofa(folder, "ir1.sofa", "GeneralFIR", 1, {"ir1.wav"});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ok");
  EXPECT_THAT(lines[1], HasSubstr("From \"ir1.wav\": "));
  EXPECT_THAT(lines[1], HasSubstr("ISFT: Zezavo"));

  // --json names both files.
  const TCliRun json =
      RunCli({"measure", "--quiet", "--json", "--sim-room", "room.wav", "--noise-floor", "0",
              "--rate", "48000", "--size", "8192", "ir?.sofa"},
             folder.Path());
  ASSERT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_EQ(StrictJson(json.Out, folder.Path()), "ok\n");
  EXPECT_THAT(json.Out, HasSubstr("\"ir2.wav\""));
  EXPECT_THAT(json.Out, HasSubstr("\"sofa\": \"ir2.sofa\"}"));
  EXPECT_TRUE(std::filesystem::exists(folder / "ir2.sofa"));
}

// A survey of four loudspeakers into two microphones on the simulated
// device: one SingleRoomMIMOSRIR file, an emitter per output, Data.IR
// [1, 2, N, 4] holding the four WAV results of the same run sample for
// sample.
TEST(CliSofaWrite, FourOutputsTwoInputsRunIntoOneMimoFile) {
  TScratchFolder folder;
  std::vector<std::string> args{"measure", "--quiet",     "--outputs", "0,1,2,3",       "--inputs",
                                "0,1",     "--sim-noise", "-200",      "--noise-floor", "0",
                                "--rate",  "48000",       "--size",    "8192"};
  for (int k = 0; k < 4; ++k) {
    std::vector<float> room = RandomSamples(2 * 300, 20 + static_cast<uint32_t>(k));
    for (std::size_t i = 0; i < room.size(); ++i)
      room[i] *= 0.05f * std::exp(-static_cast<float>(i) / 200.0f) / static_cast<float>(k + 1);
    const std::string name = "room" + std::to_string(k) + ".wav";
    WriteWithSndfile(folder / name, room, kRate, 2);
    args.insert(args.end(), {"--sim-room", name});
  }
  args.push_back("survey.sofa");
  const TCliRun run = RunCli(args, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "survey-o0.wav\nsurvey-o1.wav\nsurvey-o2.wav\nsurvey-o3.wav\n");
  const std::vector<std::string> lines =
      CheckSofa(folder, "survey.sofa", "SingleRoomMIMOSRIR", 2,
                {"survey-o0.wav", "survey-o1.wav", "survey-o2.wav", "survey-o3.wav"});
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ok");
  EXPECT_THAT(lines[1], HasSubstr("Emitter 0: From \"survey-o0.wav\": "));
  EXPECT_THAT(lines[4], HasSubstr("Emitter 3: From \"survey-o3.wav\": "));
  EXPECT_THAT(lines[4], HasSubstr("(shared by outputs 0, 1, 2, 3)"));
}

TEST(CliSofaWrite, Refusals) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "a.wav", RandomSamples(200, 1), kRate, 2);
  WriteWithSndfile(folder / "b.wav", RandomSamples(200, 2), 44100, 2);
  WriteWithSndfile(folder / "mono.wav", RandomSamples(100, 3), kRate, 1);
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  };
  const TCase cases[] = {
      {{"convert", "--emitters", "a.wav", "b.wav", "x.sofa"}, 1, "one SOFA file holds one rate"},
      {{"convert", "--emitters", "a.wav", "mono.wav", "x.sofa"}, 1, "share their receivers"},
      {{"convert", "--emitters", "a.wav", "x.sofa"}, 2, "--emitters needs two files or more"},
      {{"convert", "a.wav", "b.wav", "x.sofa"}, 2, "give IN and OUT only"},
      {{"convert", "--emitters", "a.wav", "b.wav", "x.wav"}, 2, "OUT ending in .sofa"},
      {{"convert", "--bits", "16", "a.wav", "x.sofa"}, 2, "--bits chooses a WAV resolution"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.Exit) << c.Args.back() << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.sofa"));
  }
  ASSERT_EQ(RunCli({"convert", "a.wav", "same.sofa"}, folder.Path()).ExitCode, 0);
  const TCliRun same =
      RunCli({"convert", "--emitters", "a.wav", "same.sofa", "same.sofa"}, folder.Path());
  EXPECT_EQ(same.ExitCode, 2);
  EXPECT_THAT(same.Err, HasSubstr("\"same.sofa\" is read and written: choose another name"));
}
