// "report" end to end on three simulated measurements (a room with
// harmonic files, a room heard by two inputs, a loudspeaker-like response):
// the page read by a strict HTML parser (Python's html.parser), then drawn
// by headless Chromium to PNG and PDF, where every picture and table must
// show (pixel probes at the boxes the browser laid out) and, printed on A4
// and on Letter, each section after the first must head a page. Text from files and arguments must
// stay text.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/PythonScript.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
constexpr int kRate = 44100;

std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& File, const std::string& Text) {
  std::ofstream(File, std::ios::binary) << Text;
}

// Exponentially decaying noise that falls 60 dB in T60 seconds, after Delay
// samples: a diffuse room.
std::vector<float> DecayingNoise(double T60, int Delay, unsigned Seed) {
  std::mt19937 random(Seed);
  std::normal_distribution<float> noise(0, 0.002f);
  std::vector<float> samples(static_cast<std::size_t>(1.2 * T60 * kRate) + Delay, 0);
  samples[Delay] = 0.2f;
  for (std::size_t n = Delay + 1; n < samples.size(); ++n)
    samples[n] =
        noise(random) *
        static_cast<float>(std::pow(10, -3 * static_cast<double>(n - Delay) / (T60 * kRate)));
  return samples;
}

// Two damped resonances, a few milliseconds long: a loudspeaker's response.
std::vector<float> Loudspeaker() {
  std::vector<float> samples(2048);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    samples[n] = static_cast<float>(
        0.01 * std::exp(-t / 0.002) * std::sin(2 * std::numbers::pi * 900 * t) +
        0.02 * std::exp(-t / 0.0005) * std::sin(2 * std::numbers::pi * 6000 * t));
  }
  samples[0] = 0.5f;
  return samples;
}

// "ok", then a "section\tHEADING\tSVGS\tTABLES\tPART|PART..." line each and a
// "text\t..." line, as tests/cli/StrictHtml.py prints them.
struct TParsedPage {
  bool Ok = false;
  std::string Problems;
  struct TSection {
    std::string Heading;
    int Pictures = 0, Tables = 0;
    std::vector<std::string> Parts;
  };
  std::vector<TSection> Sections;
  std::string Text;
};

// What Command prints on stdout.
std::string Captured(const std::string& Command) {
  std::string out;
  if (FILE* pipe = popen(Command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TParsedPage ParseStrictly(const fs::path& Page) {
  TParsedPage page;
  const std::optional<std::string> out =
      RunPythonScript(ReadText(ZEZAVO_STRICT_HTML), {Page.string()});
  if (!out) {
    // The problems went to stdout, which a failed script's run drops: again, for them.
    const std::string command =
        "python3 '" + std::string(ZEZAVO_STRICT_HTML) + "' '" + Page.string() + "' 2>&1";
    page.Problems = Captured(command);
    return page;
  }
  for (const std::string& line : Lines(*out)) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
      fields.push_back(field);
    if (line == "ok") page.Ok = true;
    if (fields.size() >= 5 && fields[0] == "section") {
      TParsedPage::TSection section{fields[1], std::stoi(fields[2]), std::stoi(fields[3]), {}};
      std::stringstream parts(fields[4]);
      for (std::string part; std::getline(parts, part, '|');)
        section.Parts.push_back(part);
      page.Sections.push_back(section);
    }
    if (fields.size() >= 2 && fields[0] == "text") page.Text = fields[1];
  }
  return page;
}

// The measurements, made once: hall.wav (the built-in room, a nonlinear
// output and three harmonic files), stage.wav (two inputs of a room of
// their own), tweeter.wav (a loudspeaker's response as the room).
class ReportTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = new TScratchFolder;
    const TScratchFolder& f = *Folder;
    // Two inputs of one room, their responses of one length.
    std::vector<float> near = DecayingNoise(0.6, 40, 1), far = DecayingNoise(0.35, 90, 2);
    far.resize(near.size());
    WriteWithSndfile(f / "stage-room.wav", Interleaved(near, far), kRate, 2);
    WriteWithSndfile(f / "speaker-room.wav", Loudspeaker(), kRate);
    const std::vector<std::vector<std::string>> takes{
        {"measure", "-q", "--harmonics", "3", "--sim-nonlinear", "0.05,0.03", "hall.wav"},
        {"measure", "-q", "--sim-room", "stage-room.wav", "--inputs", "0,1", "stage.wav"},
        {"measure", "-q", "--sim-room", "speaker-room.wav", "tweeter.wav"}};
    // --strict: a take the quality gate warns of (clipped, say) fails here.
    for (std::vector<std::string> take : takes) {
      take.insert(take.begin() + 1, "--strict");
      const TCliRun run = RunCli(take, f.Path());
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }
    Run = new TCliRun(
        RunCli({"report", "hall.wav", "stage.wav", "tweeter.wav", "-o", "report.html", "--title",
                "Hall and stage", "--notes", "Measured for the test.\n\nSecond paragraph."},
               f.Path()));
  }
  static void TearDownTestSuite() {
    delete Run;
    delete Folder;
  }
  static fs::path Page() { return *Folder / "report.html"; }

  static TScratchFolder* Folder;
  static TCliRun* Run;
};
TScratchFolder* ReportTest::Folder = nullptr;
TCliRun* ReportTest::Run = nullptr;

const std::vector<std::string> kFiles{"hall.wav", "stage.wav", "tweeter.wav"};

TEST_F(ReportTest, PassesAStrictParserWithASectionPerFile) {
  ASSERT_EQ(Run->ExitCode, 0) << Run->Err;
  EXPECT_EQ(Run->Out, "report.html\n");
  // Qt's notes while it draws (no runtime folder, say) are not the user's.
  EXPECT_THAT(Run->Err, Not(HasSubstr("QStandardPaths"))) << Run->Err;
  const TParsedPage page = ParseStrictly(Page());
  ASSERT_TRUE(page.Ok) << page.Problems;
  ASSERT_EQ(page.Sections.size(), 3u);
  struct TExpected {
    int Pictures, Tables;
    std::vector<std::string> Parts;
  };
  const std::vector<TExpected> expected{
      // magnitude, phase, distortion, spectrogram; the record, the room figures, the STI
      {4,
       3,
       {"Measurement", "Response", "Room figures per octave", "Speech transmission index",
        "Distortion", "Spectrogram"}},
      // a spectrogram and a table of room figures per input
      {4,
       4,
       {"Measurement", "Response", "Room figures per octave", "Speech transmission index",
        "Spectrogram"}},
      {3, 1, {"Measurement", "Response", "Waterfall"}}};
  for (std::size_t s = 0; s < 3; ++s) {
    const TParsedPage::TSection& section = page.Sections[s];
    EXPECT_EQ(section.Heading, std::to_string(s + 1) + ". " + kFiles[s]);
    EXPECT_EQ(section.Pictures, expected[s].Pictures) << kFiles[s];
    EXPECT_EQ(section.Tables, expected[s].Tables) << kFiles[s];
    EXPECT_EQ(section.Parts, expected[s].Parts) << kFiles[s];
  }
  // What was measured, from each file's record, and the user's words.
  for (const char* said :
       {"Simulated Loopback", "Log. Sweep, 65536 samples", "hall-h2.wav", "hall-h3.wav",
        "0 (Loopback In 1), 1 (Loopback In 2)", "Measured for the test.", "Hall and stage"})
    EXPECT_THAT(page.Text, HasSubstr(said));

  // The parser is strict about this very page: one table left open fails it.
  std::string broken = ReadText(Page());
  broken.erase(broken.find("</table>"), 8);
  WriteText(*Folder / "broken.html", broken);
  EXPECT_FALSE(ParseStrictly(*Folder / "broken.html").Ok);
}

// A response written as a WAV file of our own, with INFO texts.
std::string WaveWithInfo(const std::vector<std::pair<std::string, std::string>>& Info) {
  std::string list = "INFO";
  for (const auto& [id, text] : Info) {
    std::string value = text + '\0';
    if (value.size() % 2) value += '\0';
    list += id + LE(static_cast<uint32_t>(text.size() + 1), 4) + value;
  }
  std::string data;
  const std::vector<float> samples = Loudspeaker();
  for (const float s : samples)
    data += LE(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 30000))), 2);
  const std::string fmt = "fmt " + LE(16, 4) + LE(1, 2) + LE(1, 2) + LE(kRate, 4) +
                          LE(2 * kRate, 4) + LE(2, 2) + LE(16, 2);
  const std::string body = "WAVE" + fmt + "LIST" + LE(static_cast<uint32_t>(list.size()), 4) +
                           list + "data" + LE(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + LE(static_cast<uint32_t>(body.size()), 4) + body;
}

TEST(ReportText, FromFilesAndArgumentsStaysText) {
  const TScratchFolder folder;
  const std::string name = "a<b>&\"c'<script>x.wav";
  const std::string comment = "Excitation: <script>alert(1)</script>; Warnings: "
                              "<img src=x onerror=alert(2)> clipped";
  const std::string software = "</td></tr></table><h1 id=\"s1\">x</h1>";
  WriteBytes(folder / name, WaveWithInfo({{"ISFT", software}, {"ICMT", comment}}));
  const std::string title = "<title>&amp;</title>", notes = "</p><script>alert(3)</script>";
  const TCliRun run =
      RunCli({"report", name, "-o", "r.html", "--title", title, "--notes", notes}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // No element, attribute or id came from the texts: the strict reading
  // finds no script, image or event, no second "s1", and the texts whole.
  const TParsedPage page = ParseStrictly(folder / "r.html");
  ASSERT_TRUE(page.Ok) << page.Problems;
  ASSERT_EQ(page.Sections.size(), 1u);
  EXPECT_EQ(page.Sections[0].Heading, "1. " + name);
  for (const std::string& text :
       {name, title, notes, software, std::string("<script>alert(1)</script>"),
        std::string("<img src=x onerror=alert(2)> clipped")})
    EXPECT_THAT(page.Text, HasSubstr(text));
}

TEST(ReportText, AFileWithoutARecordShowsItsHeader) {
  // No INFO at all, and another program's comment (no "Key: value" items).
  const TScratchFolder folder;
  WriteWithSndfile(folder / "ir.wav", Loudspeaker(), kRate);
  WriteBytes(folder / "noted.wav", WaveWithInfo({{"ICMT", "recorded at home"}}));
  const TCliRun run = RunCli({"report", "ir.wav", "noted.wav", "-o", "r.html"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TParsedPage page = ParseStrictly(folder / "r.html");
  ASSERT_TRUE(page.Ok) << page.Problems;
  const std::string said = "The file holds no measurement record";
  const std::size_t first = page.Text.find(said);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(page.Text.find(said, first + 1), std::string::npos);
  EXPECT_THAT(page.Text, HasSubstr("Commentrecorded at home"));
  EXPECT_THAT(page.Text, HasSubstr("Sample rate44100 Hz"));
  EXPECT_THAT(page.Text, Not(HasSubstr("quality gate")));
}

TEST(ReportErrors, SayWhatWentWrongAndWhatToDo) {
  const TScratchFolder folder;
  WriteWithSndfile(folder / "ir.wav", Loudspeaker(), kRate);
  const std::string before = ReadText(folder / "ir.wav");
  fs::create_symlink("ir.wav", folder / "same.html");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Says;
  };
  const TCase cases[] = {
      {{"report", "missing.wav", "-o", "r.html"}, 1, "missing.wav"},
      {{"report", "ir.wav", "-o", "r.pdf"}, 2, "end it in .html"},
      {{"report", "ir.wav", "-o", "ir.wav"}, 2, "end it in .html"},
      // A link to the result under an HTML name is the result all the same.
      {{"report", "ir.wav", "-o", "same.html"}, 2, "give the report a name of its own"},
      {{"report", "ir.wav", "-o", "no-such-folder/r.html"}, 1, "no-such-folder"},
  };
  for (const TCase& c : cases) {
    const TCliRun run = RunCli(c.Args, folder.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args[3] << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says)) << c.Args[3];
  }
  EXPECT_EQ(ReadText(folder / "ir.wav"), before);
  EXPECT_FALSE(fs::exists(folder / "r.html"));
}

// ---- The page in a real browser ------------------------------------------

std::optional<std::string> Browser() {
  for (const char* path : {"/usr/bin/chromium-headless-shell", "/usr/lib/chromium/headless_shell"})
    if (fs::exists(path)) return std::string(path);
  return std::nullopt;
}

// Headless, without a desktop, a network or the user's profile.
std::string BrowserCommand(const std::string& Browser, const fs::path& Profile) {
  // Its home too is the scratch profile: nothing is left in the user's.
  return "HOME='" + Profile.string() + "' timeout 180 '" + Browser +
         "' --headless --disable-gpu --no-first-run " +
         "--no-default-browser-check --disable-background-networking --disable-component-update " +
         "--disable-sync --disable-extensions --hide-scrollbars --no-proxy-server " +
         (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" + Profile.string() + "' ";
}

std::string Inserted(std::string Page, const std::string& Before, const std::string& What) {
  Page.insert(Page.rfind(Before), What);
  return Page;
}

// Where the browser put the pictures and tables, by a script run in a copy
// of the page (the report itself has none): "heading S TEXT" per section,
// "svg S X Y W H", "table S X Y W H ROWS" per box, "height H" of the page.
constexpr const char* kProbeScript = R"(<script>
(function () {
  var out = [];
  document.querySelectorAll('section.measurement').forEach(function (s, i) {
    out.push('heading ' + i + ' ' + s.querySelector('h2').textContent);
    s.querySelectorAll('figure svg, table').forEach(function (e) {
      var r = e.getBoundingClientRect();
      var box = [e.tagName.toLowerCase(), i, r.left + scrollX, r.top + scrollY, r.width, r.height];
      if (e.rows) box.push(e.rows.length);
      out.push(box.join(' '));
    });
  });
  out.push('height ' + document.documentElement.scrollHeight);
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = 'BOXES\n' + out.join('\n') + '\nEND';
  document.body.appendChild(pre);
})();
</script>
)";

struct TBox {
  std::string Kind;
  int Section = 0;
  double X = 0, Y = 0, W = 0, H = 0;
  int Rows = 0;
};

// Shares of a box's pixels: in strong colour (a curve, a colour map), dark
// (text), in the tables' border colour.
struct TInk {
  double Coloured = 0, Dark = 0, Border = 0;
};
TInk InkIn(const QImage& Image, const TBox& Box) {
  TInk ink;
  int count = 0;
  const int x0 = static_cast<int>(std::ceil(Box.X)) + 1,
            y0 = static_cast<int>(std::ceil(Box.Y)) + 1;
  const int x1 = std::min(Image.width(), static_cast<int>(Box.X + Box.W) - 1);
  const int y1 = std::min(Image.height(), static_cast<int>(Box.Y + Box.H) - 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const QRgb p = Image.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      ++count;
      ink.Coloured += std::max({r, g, b}) - std::min({r, g, b}) > 100;
      ink.Dark += r < 110 && g < 110 && b < 110;
      ink.Border += std::abs(r - 0xb8) + std::abs(g - 0xc8) + std::abs(b - 0xdc) < 30;
    }
  if (count > 0) {
    ink.Coloured /= count;
    ink.Dark /= count;
    ink.Border /= count;
  }
  return ink;
}

// What a PDF file says of its pages: how many, the first one's size in
// points, and where each section's link target lies (the contents' links
// become named destinations: a page object and the height on it).
struct TPdf {
  int Pages = 0;
  double Width = 0, Height = 0;
  struct TTarget {
    int Page = -1;
    double Y = -1;
  };
  std::vector<TTarget> Sections;
};
TPdf PdfOf(const fs::path& File, std::size_t Sections) {
  const std::string pdf = ReadText(File);
  TPdf result;
  for (std::size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at)
    result.Pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  if (const std::size_t box = pdf.find("/MediaBox ["); box != std::string::npos)
    std::istringstream(pdf.substr(box + 11, 64)) >> result.Width >> result.Width >> result.Width >>
        result.Height;
  for (std::size_t s = 1; s <= Sections; ++s) {
    TPdf::TTarget target;
    // "/s2 [33 0 R /XYZ 0 792 0]"
    const std::string name = "/s" + std::to_string(s) + " [";
    if (const std::size_t at = pdf.find(name); at != std::string::npos) {
      std::istringstream in(pdf.substr(at + name.size(), 64));
      std::string generation, reference, xyz;
      double x = 0;
      in >> target.Page >> generation >> reference >> xyz >> x >> target.Y;
    }
    result.Sections.push_back(target);
  }
  return result;
}

TEST_F(ReportTest, BrowserDrawsEveryPictureAndTableAndBreaksPagesBetweenSections) {
  ASSERT_EQ(Run->ExitCode, 0) << Run->Err;
  const std::optional<std::string> browser = Browser();
  if (!browser)
    GTEST_SKIP() << "chromium-headless-shell is not installed (scripts/install-deps installs it): "
                    "the report is not drawn by a browser here";
  const fs::path profile = *Folder / "profile";
  const std::string chromium = BrowserCommand(*browser, profile);
  constexpr int kWidth = 900;

  WriteText(*Folder / "probe.html", Inserted(ReadText(Page()), "</body>", kProbeScript));
  const std::string dom =
      Captured(chromium + "--window-size=" + std::to_string(kWidth) + ",1000 --dump-dom 'file://" +
               (*Folder / "probe.html").string() + "' 2>/dev/null");
  const std::size_t begin = dom.find("BOXES\n"), end = dom.find("\nEND");
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << dom.substr(0, 2000);
  std::vector<TBox> boxes;
  std::vector<std::string> headings;
  int height = 0;
  std::stringstream lines(dom.substr(begin + 6, end - begin - 6));
  for (std::string line; std::getline(lines, line);) {
    std::stringstream in(line);
    TBox box;
    in >> box.Kind;
    if (box.Kind == "height") {
      in >> height;
      continue;
    }
    if (box.Kind == "heading") {
      std::string heading;
      in >> box.Section >> std::ws;
      std::getline(in, heading);
      headings.push_back(heading);
      continue;
    }
    in >> box.Section >> box.X >> box.Y >> box.W >> box.H >> box.Rows;
    boxes.push_back(box);
  }
  // The browser names each file and lays out what the parser counted: 11
  // pictures, 8 tables.
  ASSERT_EQ(headings.size(), kFiles.size());
  for (std::size_t s = 0; s < kFiles.size(); ++s)
    EXPECT_EQ(headings[s], std::to_string(s + 1) + ". " + kFiles[s]);
  std::map<std::string, int> kinds;
  for (const TBox& box : boxes)
    ++kinds[box.Kind];
  EXPECT_EQ(kinds["svg"], 11);
  EXPECT_EQ(kinds["table"], 8);
  ASSERT_GT(height, 1000);

  const fs::path png = *Folder / "report.png";
  RunTool(chromium + "--window-size=" + std::to_string(kWidth) + "," + std::to_string(height) +
              " --screenshot='" + png.string() + "' 'file://" + Page().string() + "' 2>/dev/null",
          Folder->Path());
  const QImage image(QString::fromStdString(png.string()));
  ASSERT_EQ(image.width(), kWidth);
  ASSERT_GE(image.height(), height);
  for (const TBox& box : boxes) {
    const std::string where = box.Kind + " of " + kFiles[box.Section] + " at y " +
                              std::to_string(static_cast<int>(box.Y));
    ASSERT_GT(box.W, 500) << where;
    const TInk ink = InkIn(image, box);
    if (box.Kind == "svg") {
      // A picture the width of the text, about half as high, holding its
      // curves or colour map and its labels.
      EXPECT_NEAR(box.H / box.W, 0.5, 0.02) << where;
      EXPECT_GT(ink.Coloured, 0.001) << where;
      EXPECT_GT(ink.Dark, 0.002) << where;
    } else {
      // Its rows drawn: text in each and the borders between them.
      EXPECT_GT(box.H, 14.0 * box.Rows) << where;
      EXPECT_GT(ink.Dark, 0.01) << where;
      EXPECT_GT(ink.Border, 0.01) << where;
      EXPECT_EQ(ink.Coloured, 0) << where;
    }
  }
  // The probe tells blank from drawn: the margin beside the text is white.
  const TInk margin =
      InkIn(image, {"margin", 0, kWidth - 30.0, 0, 28, static_cast<double>(height)});
  EXPECT_EQ(margin.Coloured + margin.Dark + margin.Border, 0);

  // Printed on either paper: more pages than sections, a new one for each.
  for (const auto& [paper, width, pageHeight] :
       {std::tuple{"A4", 595.0, 842.0}, std::tuple{"letter", 612.0, 792.0}}) {
    const fs::path html = *Folder / (std::string(paper) + ".html");
    const fs::path pdf = *Folder / (std::string(paper) + ".pdf");
    WriteText(html, Inserted(ReadText(Page()), "</head>",
                             std::string("<style>@page { size: ") + paper + "; }</style>\n"));
    RunTool(chromium + "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "' 'file://" +
                html.string() + "' 2>/dev/null",
            Folder->Path());
    const TPdf printed = PdfOf(pdf, kFiles.size());
    EXPECT_NEAR(printed.Width, width, 1) << paper;
    EXPECT_NEAR(printed.Height, pageHeight, 1) << paper;
    EXPECT_GT(printed.Pages, static_cast<int>(kFiles.size())) << paper;
    // A page break between sections: each after the first heads a page.
    std::set<int> pages;
    for (std::size_t s = 0; s < printed.Sections.size(); ++s) {
      if (s > 0) {
        EXPECT_NEAR(printed.Sections[s].Y, pageHeight, 1) << paper << ", " << kFiles[s];
      }
      pages.insert(printed.Sections[s].Page);
    }
    EXPECT_EQ(pages.size(), kFiles.size()) << paper;
  }
}
} // namespace
