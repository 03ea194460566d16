// Every command's JSON output read by a strict parser (Python's json, with
// NaN, Infinity and numbers beyond a double refused): valid whatever the
// options and the file, a value that cannot be computed written as null
// with a warning on stderr.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "support/PythonScript.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
// A mono 16-bit AIFF whose header claims Rate, holding a decaying noise
// (the extended-precision rate written by Python from the double).
const char* const kAiffWriter = R"(
import math, random, struct, sys
rate = float(sys.argv[2])
m, e = math.frexp(rate)
extended = struct.pack(">HQ", e - 1 + 16383, int(m * 2 * (1 << 63)) & ((1 << 64) - 1))
random.seed(5)
frames = 4000
samples = b"".join(struct.pack(">h", int(20000 * math.exp(-i / 400) * random.uniform(-1, 1)))
                   for i in range(frames))
comm = struct.pack(">hIh", 1, frames, 16) + extended
ssnd = struct.pack(">II", 0, 0) + samples
body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + \
       b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
open(sys.argv[1], "wb").write(b"FORM" + struct.pack(">I", len(body)) + body)
print("written")
)";

} // namespace

TEST(CliStrictJson, EveryCommandsJsonPassesAStrictParser) {
  TScratchFolder folder;
  const TCliRun measured = RunCli({"measure", "--quiet", "--noise-floor", "0", "--harmonics", "3",
                                   "--sim-nonlinear", "0.1,0.05", "--json", "h.wav"},
                                  folder.Path());
  ASSERT_EQ(measured.ExitCode, 0) << measured.Err;
  EXPECT_EQ(StrictJson(measured.Out, folder.Path()), "ok\n");
  ASSERT_EQ(RunPythonScript(kAiffWriter, {(folder / "huge.aif").string(), "1e300"}), "written\n");

  const std::string warning = "could not be computed (not a finite number) and are written as null";
  struct TCase {
    std::vector<std::string> Args;
    bool Warns;     // some value is not finite
    bool MayRefuse; // a file the program may refuse outright
  };
  const TCase cases[] = {
      {{"analyze", "--format", "json", "h.wav"}, false, false},
      {{"analyze", "--format", "json", "h.wav", "h-h2.wav"}, false, false},
      {{"response", "--format", "json", "h.wav"}, false, false},
      {{"response", "--format", "json", "--phase", "raw", "--smooth", "1/3", "h.wav"},
       false,
       false},
      {{"response", "--format", "json", "--delay", "1e308", "--phase", "raw", "h.wav"},
       true,
       false},
      {{"distortion", "--format", "json", "h.wav"}, false, false},
      {{"analyze", "--format", "json", "huge.aif"}, false, true},
      {{"response", "--format", "json", "huge.aif"}, false, true},
  };
  for (const TCase& c : cases) {
    const std::string what = ::testing::PrintToString(c.Args);
    const TCliRun run = RunCli(c.Args, folder.Path());
    if (c.MayRefuse && run.ExitCode == 1) {
      EXPECT_EQ(run.Out, "") << what;
      continue;
    }
    ASSERT_EQ(run.ExitCode, 0) << what << "\n" << run.Err;
    EXPECT_EQ(StrictJson(run.Out, folder.Path()), "ok\n") << what << "\n"
                                                          << run.Out.substr(0, 2000);
    if (c.Warns) {
      EXPECT_THAT(run.Err, HasSubstr(warning)) << what;
    } else {
      EXPECT_THAT(run.Err, ::testing::Not(HasSubstr("of the JSON output"))) << what;
    }
  }
}
