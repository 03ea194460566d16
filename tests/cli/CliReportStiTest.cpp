// The report's STI is the one "sti FILE" gives: corrected for level with
// the result's own noise floor when its record holds it in dB SPL, and
// uncorrected otherwise. The oracles: "sti --format json" read by Python's
// strict JSON reader, the page's tables read by Python's html.parser.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StrictJson.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
// "sti S", then "mti M" for each band, and "corrected true|false".
const std::string kStiJson = std::string(kStrictJsonPython) + R"(
o = strict_load(sys.argv[1])
print("sti", o["sti"])
for band in o["bands"]:
    print("mti", band["mti"])
print("corrected", "true" if o["level_corrections"] else "false")
)";

// The row of the table headed "channel", "STI", "category", "MTI ..."
// as "sti S" and an "mti M" line each, then each remark of the STI's
// section as a "note ..." line.
const char* const kReportTable = R"(
import sys
from html.parser import HTMLParser
class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell, self.texts, self.text = [], None, None, [], None
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.row = []
        if tag in ("td", "th") and self.row is not None: self.cell = ""
        if tag == "p": self.text = ""
    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell.strip()); self.cell = None
        if tag == "tr" and self.row is not None:
            self.rows.append(self.row); self.row = None
        if tag == "p" and self.text is not None:
            self.texts.append(self.text); self.text = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.text is not None: self.text += data
page = Page()
page.feed(open(sys.argv[1], encoding="utf-8").read())
for i, row in enumerate(page.rows):
    if row[:3] == ["channel", "STI", "category"]:
        values = page.rows[i + 1]
        print("sti", values[1])
        for value in values[3:]:
            print("mti", value)
for text in page.texts:
    if "IEC 60268-16" in text:
        print("note", " ".join(text.split()))
)";

struct TFigures {
  double Sti = -1;
  std::vector<double> Mti;
  std::string Rest; // the other lines
};

TFigures Figures(const std::optional<std::string>& Printed) {
  TFigures figures;
  if (!Printed) {
    ADD_FAILURE() << "python could not read it";
    return figures;
  }
  for (const std::string& line : Lines(*Printed)) {
    if (line.rfind("sti ", 0) == 0)
      figures.Sti = std::stod(line.substr(4));
    else if (line.rfind("mti ", 0) == 0)
      figures.Mti.push_back(std::stod(line.substr(4)));
    else
      figures.Rest += line + "\n";
  }
  return figures;
}
} // namespace

TEST(CliReportSti, TheReportsStiIsTheStiCommands) {
  struct Case {
    std::vector<std::string> Args;
    bool Corrected;
  };
  for (const Case& c : {Case{{"--input-full-scale", "100", "--sim-noise", "-60"}, true},
                        Case{{"--input-full-scale", "100", "--sim-noise", "-40"}, true},
                        // Not calibrated: the noise floor is in dBFS, of no use.
                        Case{{"--sim-noise", "-60"}, false}}) {
    const std::string what = testing::PrintToString(c.Args);
    TScratchFolder folder;
    std::vector<std::string> measure{"measure", "--quiet", "--noise-floor", "1"};
    measure.insert(measure.end(), c.Args.begin(), c.Args.end());
    measure.push_back("room.wav");
    const TCliRun measured = RunCli(measure, folder.Path());
    ASSERT_EQ(measured.ExitCode, 0) << what << measured.Err;

    const TCliRun sti = RunCli({"sti", "--format", "json", "room.wav"}, folder.Path());
    ASSERT_EQ(sti.ExitCode, 0) << what << sti.Err;
    WriteBytes(folder / "sti.json", sti.Out);
    const TFigures expected = Figures(RunPythonScript(kStiJson, {(folder / "sti.json").string()}));
    EXPECT_EQ(expected.Rest, std::string("corrected ") + (c.Corrected ? "true" : "false") + "\n")
        << what;

    const TCliRun report = RunCli({"report", "room.wav", "-o", "report.html"}, folder.Path());
    ASSERT_EQ(report.ExitCode, 0) << what << report.Err;
    const TFigures shown =
        Figures(RunPythonScript(kReportTable, {(folder / "report.html").string()}));
    // The report shows two decimals of what the JSON has to three (MTI four).
    EXPECT_NEAR(shown.Sti, expected.Sti, 0.0051) << what;
    ASSERT_EQ(shown.Mti.size(), expected.Mti.size()) << what;
    ASSERT_EQ(shown.Mti.size(), 7u) << what;
    for (std::size_t b = 0; b < shown.Mti.size(); ++b)
      EXPECT_NEAR(shown.Mti[b], expected.Mti[b], 0.00501) << what << ", band " << b;
    EXPECT_THAT(shown.Rest, HasSubstr(c.Corrected ? "corrected for level: speech 60 dB(A) (the "
                                                    "default), noise the result's own noise floor"
                                                  : "uncorrected for speech and noise levels"))
        << what;
    if (!c.Corrected) {
      EXPECT_THAT(shown.Rest, HasSubstr("its recorded noise floor is in dBFS")) << what;
    }
  }
}
