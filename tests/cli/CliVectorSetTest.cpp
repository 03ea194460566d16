// ZEZAVO_VECTOR end to end: every vector set the processor runs measures
// the same response, sample for sample (the kernels and the spectral
// division agree bit for bit; the files' INFO differs by date and take), and
// a set it cannot run stops the program before it does anything.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "fft/VectorChoice.h"

using ::testing::HasSubstr;

TEST(CliVectorSet, EverySetMeasuresTheSameResponse) {
  TScratchFolder folder;
  const int fastest = static_cast<int>(FastestVectorSet(DetectedVectorFeatures()));
  std::vector<float> first;
  for (int set = 0; set <= fastest; ++set) {
    const std::string name = VectorSetName(static_cast<TVectorSet>(set));
    const std::string file = "ir_" + name + ".wav";
    const TCliRun run = RunCli({"measure", "--noise-floor=0", "--size", "16384", file},
                               folder.Path(), {"ZEZAVO_VECTOR=" + name});
    ASSERT_EQ(run.ExitCode, 0) << name << "\n" << run.Err;
    const std::vector<float> samples = ReadWithSndfile(folder / file).Samples;
    ASSERT_GT(samples.size(), 1000u) << name;
    if (set == 0)
      first = samples;
    else
      EXPECT_TRUE(samples == first) << name << " differs from plain";
  }
}

TEST(CliVectorSet, ASetTheProcessorCannotRunIsRefused) {
  TScratchFolder folder;
  const TVectorSet fastest = FastestVectorSet(DetectedVectorFeatures());
  std::vector<std::string> refused{"avx1024", "AVX2", "sse"};
  if (fastest < TVectorSet::Avx512) refused.push_back("avx512");
  for (const std::string& value : refused) {
    const TCliRun run =
        RunCli({"measure", "--noise-floor=0", "x.wav"}, folder.Path(), {"ZEZAVO_VECTOR=" + value});
    EXPECT_EQ(run.ExitCode, 2) << value;
    EXPECT_THAT(run.Err, HasSubstr("ZEZAVO_VECTOR=" + value)) << value;
    EXPECT_THAT(run.Err, HasSubstr("leave ZEZAVO_VECTOR unset")) << value;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav")) << value;
  }
}
