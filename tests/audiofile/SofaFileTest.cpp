// WriteSofaFile's [M R N E] responses read back by Python's netCDF4 module
// (python3-netcdf4, test-only): each sample holds a value made from its
// indices, so Python checks every one against the formula, in both
// conventions; shapes the conventions do not allow are refused and leave
// no file behind. Then the files Python reads, our reader reads the same.
#include <filesystem>

#include <gtest/gtest.h>

#include "AudioFileTestSupport.h"
#include "audiofile/AudioFileOpener.h"
#include "audiofile/SofaFile.h"
#include "audiofile/SofaReader.h"
#include "support/PythonScript.h"

namespace {
// m, r, n, e in one exactly representable float.
float Coded(int64_t M, int64_t R, int64_t N, int64_t E) {
  return static_cast<float>(M * 100000 + R * 10000 + N * 10 + E);
}

TSofaResponses Coded(TSofaConvention Convention, int64_t M, int64_t R, int64_t N, int64_t E) {
  TSofaResponses s;
  s.Convention = Convention;
  s.Rate = 44100;
  s.Measurements = M;
  s.Receivers = R;
  s.Samples = N;
  s.Emitters = E;
  for (int64_t m = 0; m < M; ++m)
    for (int64_t r = 0; r < R; ++r)
      for (int64_t n = 0; n < N; ++n)
        for (int64_t e = 0; e < E; ++e)
          s.IR.push_back(Coded(m, r, n, e));
  s.Title = "coded";
  s.Comment = "a test";
  return s;
}

const char* const kCheck = R"(import sys, numpy, netCDF4
d = netCDF4.Dataset(sys.argv[1])
ir = d['Data.IR'][:]
if ir.ndim == 3: ir = ir[..., numpy.newaxis]
m, r, n, e = numpy.meshgrid(*[numpy.arange(k) for k in ir.shape], indexing='ij')
print(d.SOFAConventions, list(d['Data.IR'].shape), d['Data.IR'].dimensions,
      numpy.array_equal(ir, m * 100000 + r * 10000 + n * 10 + e),
      float(d['Data.SamplingRate'][0]), d['Data.Delay'].shape, d.Comment.splitlines()[0])
)";
} // namespace

TEST(SofaFile, ResponsesReadBackByNetCdf4InBothConventions) {
  TScratchDir dir;
  const struct {
    TSofaConvention Convention;
    int64_t M, R, N, E;
    std::string Expected;
  } cases[] = {
      {TSofaConvention::scGeneralFIR, 3, 2, 40, 1,
       "GeneralFIR [3, 2, 40] ('M', 'R', 'N') True 44100.0 (1, 2) a test"},
      // Four loudspeakers into two microphones.
      {TSofaConvention::scSingleRoomMIMOSRIR, 1, 2, 30, 4,
       "SingleRoomMIMOSRIR [1, 2, 30, 4] ('M', 'R', 'N', 'E') True 44100.0 (1, 2, 4) a test"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Path("coded.sofa");
    WriteSofaFile(file, Coded(c.Convention, c.M, c.R, c.N, c.E));
    const std::optional<std::string> out = RunPythonScript(kCheck, {file});
    ASSERT_TRUE(out) << "python3-netcdf4 is needed: scripts/install-deps installs it";
    EXPECT_EQ(*out, c.Expected + "\n");

    // Our reader: the last measurement and emitter, every receiver.
    TSofaFile read(TSofaSelection{c.M - 1, std::nullopt, c.E - 1});
    read.SetFileName(file);
    read.OpenRead();
    ASSERT_EQ(read.Channels(), c.R);
    ASSERT_EQ(read.SampleFrames(), c.N);
    EXPECT_EQ(read.SampleRate(), 44100);
    const std::vector<float> samples = ReadAllSamples(read, 7);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.N * c.R));
    for (int64_t n = 0; n < c.N; ++n)
      for (int64_t r = 0; r < c.R; ++r)
        ASSERT_EQ(samples[static_cast<std::size_t>(n * c.R + r)], Coded(c.M - 1, r, n, c.E - 1))
            << n << ' ' << r;
  }
}

TEST(SofaFile, ShapesTheConventionsDoNotAllowAreRefused) {
  TScratchDir dir;
  const std::string file = dir.Path("bad.sofa");
  TSofaResponses wrongSize = Coded(TSofaConvention::scGeneralFIR, 1, 2, 10, 1);
  wrongSize.IR.pop_back();
  TSofaResponses noRate = Coded(TSofaConvention::scGeneralFIR, 1, 1, 10, 1);
  noRate.Rate = 0;
  const struct {
    TSofaResponses Responses;
    std::string Says;
  } cases[] = {
      {wrongSize, "the responses hold 19 values, not the 20 their shape says"},
      {Coded(TSofaConvention::scGeneralFIR, 1, 2, 10, 3),
       "GeneralFIR holds one emitter: write several as SingleRoomMIMOSRIR"},
      {noRate, "the sample rate is not positive"},
      {Coded(TSofaConvention::scSimpleFreeFieldHRIR, 1, 2, 10, 1),
       "it is written as GeneralFIR or SingleRoomMIMOSRIR, not SimpleFreeFieldHRIR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { WriteSofaFile(file, c.Responses); }),
              "Cannot write the SOFA file \"" + file + "\": " + c.Says + ".");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // A folder that does not exist: refused by the save, nothing left.
  EXPECT_NE(ErrorOf([&] {
              WriteSofaFile(dir.Path("none/x.sofa"),
                            Coded(TSofaConvention::scGeneralFIR, 1, 1, 4, 1));
            }),
            "opened");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")),
                          std::filesystem::directory_iterator()),
            0);
}

// The one opener takes SOFA by its extension or, under another name, by its
// netCDF signature, with the responses chosen and the caller's frame limit.
TEST(SofaFile, TheOpenerReadsItByNameOrContent) {
  TScratchDir dir;
  const TSofaResponses coded = Coded(TSofaConvention::scSingleRoomMIMOSRIR, 1, 2, 100, 3);
  for (const std::string name : {"set.sofa", "set.nc"}) {
    WriteSofaFile(dir.Path(name), coded);
    TAudioFileOpening how;
    how.Sofa.Emitter = 2;
    how.Sofa.Receiver = 1;
    const std::unique_ptr<TAudioFile> file = OpenAudioFile(dir.Path(name), how);
    ASSERT_EQ(&file->FileClass(), &TSofaFile::ClassType()) << name;
    ASSERT_EQ(file->Channels(), 1);
    const std::vector<float> samples = ReadAllSamples(*file);
    ASSERT_EQ(samples.size(), 100u);
    EXPECT_EQ(samples[42], Coded(0, 1, 42, 2)) << name;
    how.MaximumFrames = 99;
    EXPECT_EQ(ErrorOf([&] { OpenAudioFile(dir.Path(name), how); }),
              "\"" + dir.Path(name) +
                  "\" holds 100 sample frames, more than the 99 that can be used: shorten it.");
  }
}
