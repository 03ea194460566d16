// "analyze --average" end to end: five rooms of different decay times made
// here, each analysed alone for its own figures; the average's means must
// be those figures averaged and its deviations ISO 3382-2's formula worked
// out by Python from the same numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "analysis/DecaySignals.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;
const double kDecayTimes[] = {0.4, 0.6, 0.8, 1.0, 1.3};

std::vector<std::string> FiveRooms(const TScratchFolder& Folder) {
  std::vector<std::string> files;
  uint32_t seed = 11;
  for (const double t : kDecayTimes) {
    std::vector<float> h = DecayingSignNoise(kRate, t, 2.0, 0.01, seed);
    AddNoise(h, -80, seed + 1);
    seed += 2;
    files.push_back("room" + std::to_string(files.size()) + ".wav");
    WriteWithSndfile(Folder / files.back(), h, kRate);
  }
  return files;
}
} // namespace

TEST(CliAverage, MeansOfTheFilesOwnFiguresAndTheStandardsDeviations) {
  TScratchFolder folder;
  const std::vector<std::string> files = FiveRooms(folder);
  std::vector<std::string> args{"analyze", "--format", "json", "--average"};
  args.insert(args.end(), files.begin(), files.end());
  const TCliRun average = RunCli(args, folder.Path());
  ASSERT_EQ(average.ExitCode, 0) << average.Err;
  std::ofstream(folder / "average.json") << average.Out;
  std::vector<std::string> paths{(folder / "average.json").string()};
  for (const std::string& file : files) {
    const TCliRun own = RunCli({"analyze", "--format", "json", file}, folder.Path());
    ASSERT_EQ(own.ExitCode, 0) << own.Err;
    std::ofstream(folder / (file + ".json")) << own.Out;
    paths.push_back((folder / (file + ".json")).string());
  }
  // Python averages each file's own figures per band and works out the
  // deviations; it prints one line per disagreement, then the checks done.
  const std::string script = R"(import json, math, sys
average = json.load(open(sys.argv[1]))
own = [json.load(open(p)) for p in sys.argv[2:]]
a = average['average']
checks = 0
if a['count'] != len(own): print('count', a['count'])
if len(average['responses']) != len(own): print('responses', len(average['responses']))
# Each key with the decimals JSON keeps of it.
keys = {'edt_s': 3, 't20_s': 3, 't30_s': 3, 'c50_db': 2, 'c80_db': 2, 'd50': 3, 'ts_ms': 1,
        'pnr_db': 2, 'inr_db': 2}
for band in a['bands']:
    mine = [next(b for b in o['bands'] if b['band'] == band['band']) for o in own]
    for k in keys:
        values = [b[k] for b in mine if b[k] is not None]
        if not values: continue
        mean = sum(values) / len(values)
        # Both sides round, the files' figures and the mean, to the same decimals.
        if abs(band[k] - mean) > 1.01 * 10 ** -keys[k]: print('mean', band['band'], k, band[k], mean)
        checks += 1
    if band['center_hz'] is None:
        if band['t20_sd_s'] is not None: print('broadband sd', band['t20_sd_s'])
        continue
    bw = 0.71 * band['center_hz']
    for k, f, c in (('t20', 0.88, 1.90), ('t30', 0.55, 1.52)):
        t = band[k + '_s']
        n = len([b for b in mine if b[k + '_s'] is not None])
        sd = f * t * math.sqrt((1 + c / 10) / (n * bw * t))
        if abs(band[k + '_sd_s'] - sd) > 1e-4: print('sd', band['band'], k, band[k + '_sd_s'], sd)
        checks += 1
print('checks', checks, len(a['bands']))
)";
  const std::optional<std::string> out = RunPythonScript(script, paths);
  ASSERT_TRUE(out) << "python3 is needed: scripts/install-deps installs it";
  const std::vector<std::string> lines = Lines(*out);
  ASSERT_EQ(lines.size(), 1u) << *out;
  // Eleven bands (broadband, 31.5 Hz ... 16 kHz) at most; most have every figure.
  EXPECT_THAT(lines[0], ::testing::StartsWith("checks "));
  EXPECT_GT(std::stoi(lines[0].substr(7)), 60) << lines[0];
  EXPECT_EQ(StrictJson(average.Out, folder.Path()), "ok\n");
}

TEST(CliAverage, TableBlockCsvRowsAndTooFewResponses) {
  TScratchFolder folder;
  const std::vector<std::string> files = FiveRooms(folder);
  std::vector<std::string> table{"analyze", "--bands", "none", "--average"};
  table.insert(table.end(), files.begin(), files.end());
  const TCliRun run = RunCli(table, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("\naverage of 5 responses (T20 sd, T30 sd: ISO 3382-2)\n"));
  const std::vector<std::string> lines = Lines(run.Out.substr(run.Out.find("\naverage of")));
  ASSERT_GE(lines.size(), 4u) << run.Out;
  EXPECT_THAT(lines[2], HasSubstr("T20 sd  T30 sd"));
  // The broadband mean of T30: (0.4 + 0.6 + 0.8 + 1.0 + 1.3) / 5 = 0.82 s,
  // and no deviation without a bandwidth.
  std::istringstream row(lines[3]);
  std::vector<std::string> cells;
  for (std::string cell; row >> cell;)
    cells.push_back(cell);
  ASSERT_EQ(cells.size(), 12u) << lines[3];
  EXPECT_EQ(cells[0], "broadband");
  EXPECT_NEAR(std::stod(cells[3]), 0.82, 0.01);
  EXPECT_EQ(cells[10], "\u2014");

  std::vector<std::string> csv{"analyze", "--bands", "none", "--format", "csv", "--average"};
  csv.insert(csv.end(), files.begin(), files.end());
  const TCliRun csvRun = RunCli(csv, folder.Path());
  ASSERT_EQ(csvRun.ExitCode, 0) << csvRun.Err;
  const std::vector<std::string> rows = Lines(csvRun.Out);
  ASSERT_EQ(rows.size(), 1u + 5 + 1);
  EXPECT_THAT(rows[0], ::testing::EndsWith(",warnings,t20_sd_s,t30_sd_s,count"));
  EXPECT_THAT(rows[6], ::testing::StartsWith("average,,,,broadband,,"));
  EXPECT_THAT(rows[6], ::testing::EndsWith(",,,5"));

  const TCliRun one = RunCli({"analyze", "--average", files[0]}, folder.Path());
  EXPECT_EQ(one.ExitCode, 1);
  EXPECT_THAT(one.Err, HasSubstr("--average needs two responses or more, and 1 was analysed"));
}
