// "distortion" on files written from the core chain as a measurement with
// harmonics writes them (measurement/HarmonicFiles.h): a sync sweep through a
// polynomial and a low-pass, separated, normalised by OUT.wav's factor.
// The figures it prints follow the polynomial's closed forms; Python's json
// module reads what it prints as JSON.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "analysis/DistortionCentres.h"
#include "analysis/DistortionChain.h"
#include "analysis/DistortionRowCheck.h"
#include "analysis/HarmonicSeparation.h"
#include "analysis/PolynomialHarmonics.h"
#include "measurement/HarmonicFiles.h"

using ::testing::HasSubstr;
using namespace polynomial;

namespace {
// "-?digits.digits" with exactly Decimals after the point (std::regex warns
// inside GCC 12's own headers under the sanitizers).
bool HasFixedDecimals(const std::string& Text, std::size_t Decimals) {
  const std::size_t start = Text.starts_with('-') ? 1 : 0, point = Text.find('.');
  const auto digits = [&](std::size_t From, std::size_t To) {
    return To > From && std::all_of(Text.begin() + static_cast<std::ptrdiff_t>(From),
                                    Text.begin() + static_cast<std::ptrdiff_t>(To),
                                    [](char c) { return c >= '0' && c <= '9'; });
  };
  return point != std::string::npos && digits(start, point) &&
         Text.size() - point - 1 == Decimals && digits(point + 1, Text.size());
}

constexpr double kRate = 96000.0;
const TChainDevice kDevice{0.7, {0.1, 0.05, 0.0, 0.2}, {0.5, 0.3, 0.15, 0.05}};

struct TMeasurement {
  TChainResult Chain;
  double Factor = 0.0; // OUT.wav's normalisation: -0.1 dBFS over its peak
};

// OUT.wav and OUT-h2.wav ... OUT-h5.wav in Folder.
TMeasurement WriteMeasurement(const TScratchFolder& Folder, const std::string& Name) {
  TMeasurement m;
  m.Chain = RunChain(kRate, true, 131072, kDevice);
  const THarmonicResponses responses =
      SeparateHarmonics(m.Chain.Circular, m.Chain.Sweep, 5, m.Chain.LinearLength);
  std::vector<float> linear(m.Chain.Circular.begin(),
                            m.Chain.Circular.begin() + m.Chain.LinearLength);
  float peak = 0.0f;
  for (float v : linear)
    peak = std::max(peak, std::fabs(v));
  m.Factor = std::pow(10.0, -0.1 / 20.0) / peak;
  const auto scaled = [&](std::vector<float> Samples) {
    for (float& v : Samples)
      v = static_cast<float>(v * m.Factor);
    return Samples;
  };
  WriteWithSndfile(Folder / Name, scaled(linear), static_cast<int>(kRate));
  for (int k = 2; k <= 5; ++k) {
    WriteWithSndfile(Folder / HarmonicFileName(Name, k),
                     scaled(WrappedSamples(responses.Response(k))), static_cast<int>(kRate));
  }
  return m;
}

// "name index value" lines from Python's reading of the JSON ("null" for
// None); fails when Python cannot read it or the keys are not the promised ones.
std::map<std::string, std::vector<std::string>> ReadJsonWithPython(const TScratchFolder& Folder,
                                                                   const std::string& Json) {
  std::ofstream(Folder / "out.json") << Json;
  std::ofstream(Folder / "flatten.py")
      << "import json, sys\n"
         "d = json.load(open(sys.argv[1]))\n"
         "assert sorted(d) == ['file', 'frequencies_hz', 'h1_db', 'harmonics_db', 'notes', 'rate',"
         " 'thd_percent'], sorted(d)\n"
         "print('file', 0, d['file']); print('rate', 0, d['rate'])\n"
         "for i, v in enumerate(d['notes']):\n"
         "  assert v is None or (isinstance(v, str) and v), v\n"
         "  print('notes', i, 'null' if v is None else v.replace(' ', '_'))\n"
         "rows = [(k, d[k]) for k in ('frequencies_hz', 'h1_db', 'thd_percent')]\n"
         "rows += [('h' + k, v) for k, v in d['harmonics_db'].items()]\n"
         "for name, values in rows:\n"
         "  for i, v in enumerate(values): print(name, i, 'null' if v is None else repr(v))\n";
  RunTool("python3 flatten.py out.json > flat.txt", Folder.Path());
  std::map<std::string, std::vector<std::string>> values;
  std::ifstream in(Folder / "flat.txt");
  std::string name, value;
  std::size_t index = 0;
  while (in >> name >> index >> value)
    values[name].push_back(value);
  return values;
}

double Value(const std::string& Text) {
  return Text == "null" || Text.empty() ? std::nan("") : std::stod(Text);
}
} // namespace

TEST(CliDistortion, JsonFiguresFollowThePolynomial) {
  TScratchFolder folder;
  const TMeasurement m = WriteMeasurement(folder, "room.wav");
  const TCliRun run = RunCli({"distortion", "room.wav", "--format", "json"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  auto json = ReadJsonWithPython(folder, run.Out);
  EXPECT_EQ(json["file"], std::vector<std::string>{"room.wav"});
  EXPECT_EQ(Value(json["rate"].at(0)), kRate);
  const std::vector<TThirdOctaveCentre> centres = ThirdOctaveCentresWithin(20.0, kRate / 2);
  ASSERT_EQ(json["frequencies_hz"].size(), centres.size());
  for (const char* key : {"h1_db", "thd_percent", "h2", "h3", "h4", "h5"})
    ASSERT_EQ(json[key].size(), centres.size()) << key;
  EXPECT_EQ(json.count("h6"), 0u);
  // Left out with the reason: the 25 Hz row next to the sweep's start, H3
  // of the 16 kHz row (47.5 kHz) above 90 % of half the rate.
  ASSERT_EQ(json["notes"].size(), centres.size());
  EXPECT_EQ(json["notes"].front(), "too_near_the_sweep's_start");
  EXPECT_EQ(json["h2"].front(), "null");
  const auto at16k = static_cast<std::size_t>(
      std::find_if(centres.begin(), centres.end(),
                   [](const TThirdOctaveCentre& c) { return c.Label == "16k"; }) -
      centres.begin());
  ASSERT_LT(at16k, centres.size());
  EXPECT_EQ(json["notes"][at16k], "harmonics_above_90_%_of_half_the_rate");
  EXPECT_EQ(json["h3"][at16k], "null");
  EXPECT_NE(json["h2"][at16k], "null");
  const double clean = HighestCleanOfAll(5, 5, m.Chain);
  for (std::size_t i = 0; i < centres.size(); ++i) {
    TDistortionRow row{Value(json["frequencies_hz"][i]),
                       Value(json["h1_db"][i]),
                       {},
                       Value(json["thd_percent"][i])};
    for (int k = 2; k <= 5; ++k)
      row.HarmonicDb.push_back(Value(json["h" + std::to_string(k)][i]));
    EXPECT_NEAR(row.Frequency, centres[i].Exact, 1e-5 * row.Frequency);
    ExpectRowFollowsThePolynomial(row, kDevice, kRate, kRate / 2, clean, m.Factor);
  }
}

// The three formats print the same figures.
TEST(CliDistortion, TableAndCsvHoldTheJsonFigures) {
  TScratchFolder folder;
  WriteMeasurement(folder, "room.wav");
  const TCliRun json = RunCli({"distortion", "room.wav", "--format", "json"}, folder.Path());
  const TCliRun csv = RunCli({"distortion", "room.wav", "--format", "csv"}, folder.Path());
  const TCliRun table = RunCli({"distortion", "room.wav"}, folder.Path());
  for (const TCliRun* run : {&json, &csv, &table})
    ASSERT_EQ(run->ExitCode, 0) << run->Err;
  auto figures = ReadJsonWithPython(folder, json.Out);
  const std::size_t rows = figures["frequencies_hz"].size();

  const std::vector<std::string> csvLines = Lines(csv.Out);
  ASSERT_EQ(csvLines.size(), rows + 1);
  EXPECT_EQ(csvLines[0], "band,frequency_hz,h1_db,h2_db_re_h1,h3_db_re_h1,h4_db_re_h1,h5_db_re_h1,"
                         "thd_percent,note");
  const std::vector<std::string> tableLines = Lines(table.Out);
  ASSERT_EQ(tableLines.size(), rows + 2);
  EXPECT_THAT(tableLines[0], HasSubstr("room.wav, 96000 Hz"));
  EXPECT_THAT(tableLines[1], ::testing::MatchesRegex(" *Hz +H1 +H2 +H3 +H4 +H5 +THD % +Note"));
  const std::vector<TThirdOctaveCentre> centres = ThirdOctaveCentresWithin(20.0, kRate / 2);
  for (std::size_t i = 0; i < rows; ++i) {
    std::vector<std::string> cells;
    std::stringstream line(csvLines[i + 1]);
    for (std::string cell; std::getline(line, cell, ',');)
      cells.push_back(cell);
    if (csvLines[i + 1].back() == ',') cells.push_back("");
    ASSERT_EQ(cells.size(), 9u) << csvLines[i + 1];
    EXPECT_EQ(cells[0], centres[i].Label);
    const std::string note = figures["notes"][i];
    std::string spaced = note;
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    EXPECT_EQ(cells[8], note == "null" ? "" : spaced);
    // One format per column: fixed decimals (4 for hertz and decibels, 6
    // for the THD in percent), never an exponent.
    for (std::size_t c = 1; c < 8; ++c) {
      if (cells[c].empty()) continue;
      EXPECT_TRUE(HasFixedDecimals(cells[c], c == 7 ? 6 : 4)) << cells[c];
    }
    const std::vector<std::string> fromJson{figures["frequencies_hz"][i],
                                            figures["h1_db"][i],
                                            figures["h2"][i],
                                            figures["h3"][i],
                                            figures["h4"][i],
                                            figures["h5"][i],
                                            figures["thd_percent"][i]};
    std::istringstream tableRow(tableLines[i + 2]);
    std::string label;
    tableRow >> label;
    EXPECT_EQ(label, centres[i].Label);
    for (std::size_t c = 0; c < fromJson.size(); ++c) {
      const double expected = Value(fromJson[c]), inCsv = Value(cells[c + 1]);
      if (std::isnan(expected)) {
        EXPECT_EQ(cells[c + 1], "") << csvLines[i + 1];
      } else { // as rounded to the column's decimals and JSON's six digits
        EXPECT_NEAR(inCsv, expected, (c == 6 ? 5e-7 : 5e-5) + 5e-6 * std::fabs(expected))
            << csvLines[i + 1];
      }
      if (c == 0) continue; // the table shows the nominal label instead
      std::string shown;
      tableRow >> shown;
      if (std::isnan(expected)) {
        EXPECT_EQ(shown, "-") << tableLines[i + 2];
        continue;
      }
      // Two decimals in dB, three of THD.
      EXPECT_TRUE(HasFixedDecimals(shown, c == 6 ? 3 : 2)) << shown;
      EXPECT_NEAR(Value(shown), expected, (c == 6 ? 0.0005 : 0.005) + 5e-6 * std::fabs(expected))
          << tableLines[i + 2];
    }
  }
}

TEST(CliDistortion, MissingOrMismatchedFilesAreRefused) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "alone.wav", {1.0f, 0.5f}, 44100);
  WriteWithSndfile(folder / "mixed.wav", {1.0f, 0.5f}, 44100);
  WriteWithSndfile(folder / "mixed-h2.wav", {0.01f}, 48000);
  WriteWithSndfile(folder / "empty.wav", {}, 44100);
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {{"distortion"}, 2, {"OUT is required"}},
      {{"distortion", "alone.wav", "--format", "xml"}, 2, {"--format"}},
      {{"distortion", "missing.wav"}, 1, {"missing.wav"}},
      {{"distortion", "empty.wav"}, 1, {"\"empty.wav\" holds no samples"}},
      {{"distortion", "alone.wav"}, 1, {"No harmonic files", "alone-h2.wav", "--harmonics"}},
      {{"distortion", "mixed.wav"}, 1, {"48000", "44100", "not of one measurement"}},
  };
  for (const Case& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    const std::string what = ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.Code) << what << "\n" << run.Err;
    for (const std::string& message : c.Messages)
      EXPECT_THAT(run.Err, HasSubstr(message)) << what;
    EXPECT_EQ(run.Out, "") << what;
  }
}

TEST(HarmonicFiles, NamesBesideTheResult) {
  EXPECT_EQ(HarmonicFileName("room1.wav", 2), "room1-h2.wav");
  EXPECT_EQ(HarmonicFileName("out/ir 3.wav", 9), "out/ir 3-h9.wav");
  EXPECT_EQ(HarmonicFileName("a.b/ir.WAV", 3), "a.b/ir-h3.WAV");
}
