// SOFA files written here by Python's netCDF4 module (an independent
// writer) read by the commands: the response chosen by --measurement,
// --receiver and --emitter equal to what Python put there (read back
// through "convert" to WAV and libsndfile), Data.Delay honoured, the
// dimensions in "info", and refusals that name the range or the reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
// Writes the SOFA files, and per case NAME.raw: the frames expected
// (float32, interleaved), as Python computes them from what it wrote.
const char* const kWriteSofa = R"(import os, sys, numpy, netCDF4
os.chdir(sys.argv[1])
rng = numpy.random.default_rng(7)
def sofa(name, convention, ir, delay=None, data_type='FIR', ir_type='f8'):
    d = netCDF4.Dataset(name, 'w', format='NETCDF4')
    for k, v in {'Conventions': 'SOFA', 'Version': '2.1', 'SOFAConventions': convention,
                 'SOFAConventionsVersion': '1.0', 'DataType': data_type, 'Title': name,
                 'RoomType': 'free field', 'Comment': 'written by netCDF4-python'}.items():
        d.setncattr(k, v)
    m, r, n = ir.shape[:3]
    e = ir.shape[3] if ir.ndim == 4 else 1
    for k, v in {'I': 1, 'C': 3, 'M': m, 'R': r, 'N': n, 'E': e}.items():
        d.createDimension(k, v)
    d.createVariable('Data.IR', ir_type, ('M', 'R', 'N', 'E') if ir.ndim == 4 else ('M', 'R', 'N'))[:] = ir
    rate = d.createVariable('Data.SamplingRate', 'f8', ('I',))
    rate[:] = 48000
    rate.Units = 'hertz'
    if delay is not None:
        d.createVariable('Data.Delay', 'f8', ('M', 'R'))[:] = delay
    d.close()
def expect(name, channels):
    numpy.asarray(channels, dtype=numpy.float32).T.copy().tofile(name + '.raw')
gen = rng.uniform(-1, 1, (2, 3, 300))
sofa('gen.sofa', 'GeneralFIR', gen)
expect('gen-m1', gen[1])
expect('gen-m1-r2', gen[1, 2:3])
mimo = rng.uniform(-1, 1, (1, 2, 250, 4))
sofa('mimo.sofa', 'SingleRoomMIMOSRIR', mimo)
expect('mimo-e3', mimo[0, :, :, 3])
expect('mimo', mimo[0, :, :, 0])
hrir = rng.uniform(-1, 1, (3, 2, 200))
delay = numpy.zeros((3, 2))
delay[2, 1] = 5
sofa('hrir.sofa', 'SimpleFreeFieldHRIR', hrir, delay)
shifted = numpy.zeros((2, 205))
shifted[0, :200] = hrir[2, 0]
shifted[1, 5:] = hrir[2, 1]
expect('hrir-m2', shifted)
srir = rng.uniform(-1, 1, (1, 1, 100)).astype('f4')
sofa('srir.sofa', 'SingleRoomSRIR', srir, ir_type='f4')
expect('srir', srir[0])
t = numpy.arange(96000) / 48000
room = (rng.standard_normal(96000) * 10 ** (-3 * t / 0.5)).reshape(1, 1, 1, -1).transpose(0, 1, 3, 2)
sofa('room.sofa', 'SingleRoomMIMOSRIR', numpy.concatenate([room * 0, room], axis=3))
sofa('tf.sofa', 'GeneralTF', gen, data_type='TF')
d = netCDF4.Dataset('cf.nc', 'w', format='NETCDF4')
d.Conventions = 'CF-1.8'
d.createDimension('x', 3)
d.close()
open('garbage.sofa', 'w').write('not a netCDF file at all\n')
open('empty.sofa', 'w').close()
print('written')
)";

std::vector<float> ReadRaw(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::vector<float> values;
  for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
    values.push_back(v);
  return values;
}

class CliSofaRead : public ::testing::Test {
protected:
  void SetUp() override {
    const std::optional<std::string> out = RunPythonScript(kWriteSofa, {Folder.Path().string()});
    ASSERT_TRUE(out) << "python3-netcdf4 is needed: scripts/install-deps installs it";
    ASSERT_EQ(*out, "written\n");
  }
  TScratchFolder Folder;
};
} // namespace

TEST_F(CliSofaRead, TheChosenResponsesReadBackEqual) {
  const struct {
    std::vector<std::string> Choice;
    std::string File, Expected;
    int Channels;
  } cases[] = {
      {{"--measurement", "1"}, "gen.sofa", "gen-m1", 3},
      {{"--measurement", "1", "--receiver", "2"}, "gen.sofa", "gen-m1-r2", 1},
      {{"--emitter", "3"}, "mimo.sofa", "mimo-e3", 2},
      {{}, "mimo.sofa", "mimo", 2},
      // Receiver 1 of measurement 2 starts 5 samples late (Data.Delay).
      {{"--measurement", "2"}, "hrir.sofa", "hrir-m2", 2},
      {{}, "srir.sofa", "srir", 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.Choice.begin(), c.Choice.end());
    args.insert(args.end(), {c.File, "out.wav"});
    const TCliRun run = RunCli(args, Folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.Expected << run.Err;
    const TSound sound = ReadWithSndfile(Folder / "out.wav");
    EXPECT_EQ(sound.Channels, c.Channels) << c.Expected;
    EXPECT_EQ(sound.SampleRate, 48000) << c.Expected;
    EXPECT_EQ(sound.Samples, ReadRaw(Folder / (c.Expected + ".raw"))) << c.Expected;
  }
}

TEST_F(CliSofaRead, InfoListsTheDimensionsAndEveryCommandReadsIt) {
  const TCliRun info = RunCli({"info", "--emitter", "2", "mimo.sofa"}, Folder.Path());
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  EXPECT_THAT(info.Out, HasSubstr("SOFA:        SingleRoomMIMOSRIR 1.0 (SOFA 2.1)\n"));
  EXPECT_THAT(info.Out, HasSubstr("Dimensions:  M 1 (measurements), R 2 (receivers), N 250 "
                                  "(samples), E 4 (emitters)\n"));
  EXPECT_THAT(info.Out, HasSubstr("Read:        measurement 0, emitter 2, every receiver as a "
                                  "channel\n"));
  EXPECT_THAT(info.Out, HasSubstr("Frames:      250\n"));
  const std::vector<std::vector<std::string>> commands = {
      {"analyze", "--bands", "none", "--emitter", "1", "mimo.sofa"},
      {"response", "--receiver", "1", "--emitter", "3", "mimo.sofa"},
      {"sti", "--emitter", "1", "room.sofa"},
      {"plot", "--view", "magnitude", "--measurement", "2", "hrir.sofa", "-o", "h.svg"},
  };
  for (const std::vector<std::string>& args : commands) {
    const TCliRun run = RunCli(args, Folder.Path());
    EXPECT_EQ(run.ExitCode, 0) << args[0] << run.Err;
    EXPECT_FALSE(run.Out.empty()) << args[0];
  }
}

TEST_F(CliSofaRead, RefusalsNameTheRangeOrTheReason) {
  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } cases[] = {
      {{"info", "--receiver", "3", "gen.sofa"},
       "\"gen.sofa\" has 3 receivers (0 to 2), no receiver 3: choose one with --receiver."},
      {{"analyze", "--measurement", "2", "gen.sofa"},
       "has 2 measurements (0 to 1), no measurement 2"},
      {{"response", "--emitter", "1", "gen.sofa"}, "has 1 emitter (0), no emitter 1"},
      {{"info", "cf.nc"},
       "\"cf.nc\" is a netCDF file but no SOFA file of impulse responses: its "
       "global attribute Conventions is \"CF-1.8\", not \"SOFA\"."},
      {{"info", "tf.sofa"}, "its DataType is \"TF\", not FIR"},
      {{"info", "garbage.sofa"}, "\"garbage.sofa\" is no SOFA file: netCDF cannot open it"},
      {{"analyze", "empty.sofa"}, "\"empty.sofa\" is no SOFA file: netCDF cannot open it"},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunCli(c.Args, Folder.Path());
    EXPECT_EQ(run.ExitCode, 1) << c.Says << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
  }
}
