// "plot" end to end: the pictures opened by Qt's image reader (PNG) and by
// Python's xml module (SVG), probed for where the curves lie in the colours
// of the channel table (red, blue, dark cyan over white, alpha 192), and the
// exit code of every kind of failure. The probes find the plot from its
// grid: the dark horizontal line is the zero line and runs across the plot.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "support/PythonScript.h"

using ::testing::HasSubstr;

namespace {
constexpr int kRate = 48000;

struct TRgb {
  int R, G, B;
};
// The first three colours of the channel table.
constexpr TRgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kDarkCyan{0, 127, 127};
// The grid's dark colour, 0x6093D0 at alpha 128 over white, each channel
// Round((c x 128 + 255 x 127) / 255).
constexpr TRgb kDarkGrid{175, 201, 231};

TRgb RgbAt(const QImage& Image, int X, int Y) {
  const QRgb p = Image.pixel(X, Y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

// How much of Colour lies over the background at a pixel (white, or a grid
// line: the light colour 0x6093D0 at alpha 64, the dark one at 128, ...): 0
// none, 0.75 a whole curve pixel (alpha 192); nothing when the pixel is
// another colour.
std::optional<double> Coverage(TRgb Pixel, TRgb Colour) {
  // ... or over a whole pixel of an earlier red or blue curve.
  constexpr TRgb kBackgrounds[] = {
      {255, 255, 255}, {215, 228, 243}, {175, 201, 231}, {255, 63, 63}, {63, 63, 255}};
  for (const TRgb& b : kBackgrounds) {
    const int channels[3][3] = {
        {Pixel.R, Colour.R, b.R}, {Pixel.G, Colour.G, b.G}, {Pixel.B, Colour.B, b.B}};
    int strongest = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(channels[i][2] - channels[i][1]) >
          std::abs(channels[strongest][2] - channels[strongest][1]))
        strongest = i;
    const auto& s = channels[strongest];
    const double k = static_cast<double>(s[2] - s[0]) / (s[2] - s[1]);
    bool fits = k > 0;
    for (const auto& c : channels)
      fits = fits && std::fabs(c[0] - (c[2] - k * (c[2] - c[1]))) <= 12;
    if (fits) return k;
  }
  return std::nullopt;
}

struct TPicture {
  QImage Image;
  int ZeroRow = -1, Left = -1, Right = -1;

  explicit TPicture(const std::filesystem::path& File)
      : Image(QString::fromStdString(File.string())) {
    // The zero line: the row with the most pixels of the dark grid colour.
    int most = 0;
    for (int y = 0; y < Image.height(); ++y) {
      int count = 0, first = -1, last = -1;
      for (int x = 0; x < Image.width(); ++x) {
        const TRgb p = RgbAt(Image, x, y);
        if (std::abs(p.R - kDarkGrid.R) + std::abs(p.G - kDarkGrid.G) +
                std::abs(p.B - kDarkGrid.B) <=
            6) {
          ++count;
          if (first < 0) first = x;
          last = x;
        }
      }
      if (count > most) {
        most = count;
        ZeroRow = y;
        Left = first;
        Right = last;
      }
    }
    if (most < Image.width() / 3) ZeroRow = -1;
  }

  // The row where Colour is strongest in column X (Topmost: its highest
  // row at half a curve's strength); -1 where it is absent.
  int InkRow(int X, TRgb Colour, bool Topmost = false) const {
    int row = -1;
    double best = 0.35;
    for (int y = 0; y < Image.height(); ++y)
      if (const auto k = Coverage(RgbAt(Image, X, y), Colour); k && *k > best) {
        if (Topmost) return y;
        best = *k;
        row = y;
      }
    return row;
  }
  // The most common of those rows over the picture's columns.
  int CurveRow(TRgb Colour) const {
    std::map<int, int> rows;
    for (int x = 0; x < Image.width(); ++x)
      if (const int row = InkRow(x, Colour); row >= 0) ++rows[row];
    int best = -1, count = 0;
    for (const auto& [row, n] : rows)
      if (n > count) {
        count = n;
        best = row;
      }
    return count > Image.width() / 4 ? best : -1;
  }
  // The rightmost column with Colour within 3 rows of Row (away from the
  // legend's swatches).
  int LastColumn(TRgb Colour, int Row) const {
    for (int x = Image.width() - 1; x >= 0; --x)
      if (const int row = InkRow(x, Colour); row >= 0 && std::abs(row - Row) <= 3) return x;
    return -1;
  }
};

// An impulse of Gain after Delay samples.
std::vector<float> Impulse(float Gain, int Delay = 0, int Length = 8192) {
  std::vector<float> h(static_cast<std::size_t>(Length), 0.0f);
  h[static_cast<std::size_t>(Delay)] = Gain;
  return h;
}

// A decay of T60 seconds: noise whose level falls 60 dB in T, over a noise
// floor 90 dB down.
std::vector<float> Decay(double T60, unsigned Seed) {
  std::mt19937 random(Seed);
  std::normal_distribution<double> noise(0, 0.2);
  std::vector<float> h(static_cast<std::size_t>(1.5 * kRate));
  for (std::size_t n = 0; n < h.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    h[n] = static_cast<float>(noise(random) * (std::pow(10.0, -3 * t / T60) + 3e-5));
  }
  return h;
}

// The result of a measurement with harmonics: H1 a unit impulse, H2 and H3
// impulses of 0.09 and 0.03 (time 0 at index 0 of their files), off the
// 5 dB grid lines.
void WriteHarmonicSet(const TScratchFolder& Folder, const std::string& Stem) {
  WriteWithSndfile(Folder / (Stem + ".wav"), Impulse(1.0f), kRate);
  WriteWithSndfile(Folder / (Stem + "-h2.wav"), Impulse(0.09f, 0, 4096), kRate);
  WriteWithSndfile(Folder / (Stem + "-h3.wav"), Impulse(0.03f, 0, 4096), kRate);
}

// What Python's xml module makes of an SVG: its size and view box, the
// texts of its labels and legend, and its curves: per path of the curves
// group its stroke colour and its points.
struct TSvgCurve {
  std::string Stroke;
  std::vector<std::pair<double, double>> Points;
};
struct TSvgLabel {
  double X, Y, Width; // the baseline's start, the measured width
  std::string Text;
};
struct TSvg {
  std::string Width, Height, ViewBox;
  double FontSize = 0;
  std::vector<TSvgLabel> Labels;
  std::vector<std::string> Legend;
  std::optional<std::array<double, 4>> LegendBox; // x, y, width, height
  std::array<double, 4> Plot{};                   // the clip rectangle, as LegendBox
  std::vector<TSvgCurve> Curves;
  double ZeroRow = -1; // the dark horizontal grid line's row
  bool Parsed = false;
};
TSvg ParseSvg(const std::filesystem::path& File) {
  const std::string script = R"(
import re, sys, xml.etree.ElementTree as ET
ns = {'s': 'http://www.w3.org/2000/svg'}
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == '{http://www.w3.org/2000/svg}svg', root.tag
assert root.find('.//s:image', ns) is None, 'a raster image inside'
print(root.get('width')); print(root.get('height')); print(root.get('viewBox'))
group = lambda name: root.find(".//s:g[@id='%s']" % name, ns)
print('font', group('labels').get('font-size').rstrip('px'))
clip = root.find('.//s:clipPath/s:rect', ns)
print('plot', *(clip.get(k) for k in ('x', 'y', 'width', 'height')))
for t in group('labels').findall('s:text', ns):
    print('label', t.get('x'), t.get('y'), t.get('textLength'), t.text)
legend = group('legend')
if legend is not None:
    r = legend.find('s:rect', ns)
    print('box', *(r.get(k) for k in ('x', 'y', 'width', 'height')))
for t in ([] if legend is None else legend.findall('s:text', ns)): print('legend', t.text)
for p in group('grid').findall('s:path', ns):
    m = re.fullmatch(r'M(\S+) (\S+)H(\S+)', p.get('d'))
    if m and float(p.get('stroke-opacity', '1')) > 0.4: print('zero', m.group(2))
for p in group('curves').findall('s:path', ns):
    points = re.findall(r'[ML](-?[\d.]+) (-?[\d.]+)', p.get('d'))
    print('curve', p.get('stroke'), ' '.join(x + ',' + y for x, y in points))
)";
  const std::optional<std::string> out = RunPythonScript(script, {File.string()});
  TSvg svg;
  if (!out) return svg;
  const std::vector<std::string> lines = Lines(*out);
  if (lines.size() < 3) return svg;
  svg.Width = lines[0];
  svg.Height = lines[1];
  svg.ViewBox = lines[2];
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream line(lines[i]);
    std::string kind;
    line >> kind;
    std::string rest;
    std::getline(line >> std::ws, rest);
    if (kind == "font") svg.FontSize = std::stod(rest);
    if (kind == "label") {
      std::istringstream label(rest);
      TSvgLabel l;
      label >> l.X >> l.Y >> l.Width;
      std::getline(label >> std::ws, l.Text);
      svg.Labels.push_back(l);
    }
    if (kind == "box" || kind == "plot") {
      std::array<double, 4> box{};
      std::istringstream(rest) >> box[0] >> box[1] >> box[2] >> box[3];
      if (kind == "box")
        svg.LegendBox = box;
      else
        svg.Plot = box;
    }
    if (kind == "legend") svg.Legend.push_back(rest);
    if (kind == "zero") svg.ZeroRow = std::stod(rest);
    if (kind == "curve") {
      TSvgCurve curve;
      std::istringstream points(rest);
      points >> curve.Stroke;
      std::string point;
      while (points >> point) {
        const std::size_t comma = point.find(',');
        curve.Points.emplace_back(std::stod(point.substr(0, comma)),
                                  std::stod(point.substr(comma + 1)));
      }
      svg.Curves.push_back(curve);
    }
  }
  svg.Parsed = true;
  return svg;
}

// "211.6667mm" at 96 pixels per inch.
double MillimetresToPixels(const std::string& Text) {
  EXPECT_THAT(Text, ::testing::EndsWith("mm"));
  return std::stod(Text) * 96 / 25.4;
}

// Files f0.wav, f1.wav, ... in Folder, drawn into Picture.
TCliRun PlotFilesAs(const TScratchFolder& Folder, const std::vector<std::vector<float>>& Files,
                    const std::string& View, const std::string& Picture) {
  std::vector<std::string> args{"plot"};
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const std::string name = "f" + std::to_string(i) + ".wav";
    WriteWithSndfile(Folder / name, Files[i], kRate);
    args.push_back(name);
  }
  args.insert(args.end(), {"--view", View, "-o", Picture});
  return RunCli(args, Folder.Path());
}

// A measured room on the simulated device, the harmonic set, a 48 kHz impulse.
class PlotFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = new TScratchFolder;
    const TCliRun run =
        RunCli({"measure", "--quiet", "--sim-noise", "-70", "room.wav"}, Folder->Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    WriteHarmonicSet(*Folder, "sweep");
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  static TScratchFolder* Folder;
};
TScratchFolder* PlotFiles::Folder = nullptr;
} // namespace

// Every view, as PNG and as SVG: the asked size, the picture's name on
// stdout and nothing on stderr; the SVG drawn in vectors.
TEST_F(PlotFiles, EveryViewWritesPngAndSvgOfTheAskedSize) {
  const struct {
    std::vector<std::string> Args;
    int Width, Height;
  } cases[] = {
      {{"room.wav", "--view", "time"}, 800, 500},
      {{"room.wav", "--view", "power"}, 640, 480},
      {{"room.wav", "--view", "magnitude"}, 800, 500},
      {{"room.wav", "--view", "magnitude", "--smooth", "1/3"}, 150, 100},
      {{"room.wav", "--view", "magnitude", "--smooth", "var"}, 1600, 900},
      {{"room.wav", "--view", "phase", "--delay", "auto"}, 800, 500},
      {{"room.wav", "--view", "groupdelay", "--smooth", "1/6"}, 1000, 300},
      {{"room.wav", "--view", "decay"}, 800, 500},
      {{"room.wav", "--view", "decay", "--band", "1k"}, 500, 500},
      {{"sweep.wav", "--view", "distortion"}, 800, 500},
      {{"room.wav", "--view", "waterfall"}, 800, 400},
      {{"room.wav", "--view", "waterfall", "--to", "5000"}, 1600, 900},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    std::vector<std::string> args{"plot"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"--size", size, "-o"});
    std::vector<std::string> png = args, svg = args;
    png.push_back("view.png");
    svg.push_back("view.SVG");
    const std::string what = c.Args[2] + " " + size;
    const TCliRun pngRun = RunCli(png, Folder->Path());
    ASSERT_EQ(pngRun.ExitCode, 0) << what << pngRun.Err;
    EXPECT_EQ(pngRun.Out, "view.png\n");
    // The simulated room decays in two slopes (T20 0.19 s, T30 0.23 s): the
    // only warning a view may give is that its decay is curved.
    std::istringstream warnings(pngRun.Err);
    for (std::string line; std::getline(warnings, line);)
      EXPECT_THAT(line, testing::HasSubstr("the decay is curved")) << what;
    const QImage image(QString::fromStdString((*Folder / "view.png").string()));
    ASSERT_FALSE(image.isNull()) << what;
    EXPECT_EQ(image.width(), c.Width) << what;
    EXPECT_EQ(image.height(), c.Height) << what;

    const TCliRun svgRun = RunCli(svg, Folder->Path());
    ASSERT_EQ(svgRun.ExitCode, 0) << what << svgRun.Err;
    const TSvg parsed = ParseSvg(*Folder / "view.SVG");
    ASSERT_TRUE(parsed.Parsed) << what;
    EXPECT_NEAR(MillimetresToPixels(parsed.Width), c.Width, 0.01) << what;
    EXPECT_NEAR(MillimetresToPixels(parsed.Height), c.Height, 0.01) << what;
    EXPECT_EQ(parsed.ViewBox, "0 0 " + std::to_string(c.Width) + " " + std::to_string(c.Height));
    // Vectors, not the PNG inside: the curves as paths, the labels as text.
    EXPECT_FALSE(parsed.Curves.empty()) << what;
    EXPECT_GE(parsed.Labels.size(), 3u) << what;
  }
}

// Files drawn over each other, each in its colour, each at its level: a
// level v lies on row Z - k v, with Z the zero line's row and k rows per unit
// (the axes are linear in what they show). The red and blue curves give k,
// the zero line and the cyan curve must agree with it.
TEST(Plot, LevelsLandOnTheirRowsInTheFilesColours) {
  const auto constant = [](float Value) { return std::vector<float>(4000, Value); };
  const struct {
    const char* View;
    std::vector<std::vector<float>> Files;
    double Red, Blue, Cyan; // the files' levels
    bool ZeroInView;
  } cases[] = {
      // -6.02, -26.02 and -46.02 dB re a unit impulse at every frequency.
      {"magnitude",
       {Impulse(0.5f), Impulse(0.05f), Impulse(0.005f)},
       -6.0206,
       -26.0206,
       -46.0206,
       true},
      // Constant samples: the same levels re full scale.
      {"power",
       {constant(0.5f), constant(0.05f), constant(0.005f)},
       -6.0206,
       -26.0206,
       -46.0206,
       true},
      {"time", {constant(0.25f), constant(-0.25f), constant(0.5f)}, 0.25, -0.25, 0.5, true},
      // Delays of 12, 36 and 60 samples: 0.25, 0.75 and 1.25 ms everywhere.
      {"groupdelay", {Impulse(1, 12), Impulse(1, 36), Impulse(1, 60)}, 0.25, 0.75, 1.25, false},
  };
  for (const auto& c : cases) {
    TScratchFolder folder;
    const TCliRun run = PlotFilesAs(folder, c.Files, c.View, "levels.png");
    ASSERT_EQ(run.ExitCode, 0) << c.View << run.Err;
    const TPicture picture(folder / "levels.png");
    const int red = picture.CurveRow(kRed), blue = picture.CurveRow(kBlue),
              cyan = picture.CurveRow(kDarkCyan);
    ASSERT_GE(red, 0) << c.View;
    ASSERT_GE(blue, 0) << c.View;
    ASSERT_GE(cyan, 0) << c.View;
    const double k = (red - blue) / (c.Blue - c.Red);
    EXPECT_GT(k, 3) << c.View << ": higher levels higher up, rows apart";
    EXPECT_NEAR(cyan, red - k * (c.Cyan - c.Red), 1.5) << c.View;
    if (c.ZeroInView) {
      ASSERT_GE(picture.ZeroRow, 0) << c.View << ": no zero line";
      EXPECT_NEAR(picture.ZeroRow, red + k * c.Red, 1.5) << c.View;
    }
  }
}

// The SVG's curves are the data's: the same files at the same levels, in
// vectors, land on rows exactly linear in the level (to the file's 0.01
// pixel), with the zero line where level 0 goes, a path per file in its
// colour (a time channel's across the plot), and the legend naming every
// file; long files read as runs of samples too.
TEST(Plot, SvgCurvesLieOnTheirLevels) {
  const auto constant = [](float Value) { return std::vector<float>(4000, Value); };
  const auto lasting = [](float Value) { return std::vector<float>(100000, Value); };
  const struct {
    const char* View;
    std::vector<std::vector<float>> Files;
    double Levels[3];
  } cases[] = {
      {"magnitude",
       {Impulse(0.5f), Impulse(0.05f), Impulse(0.005f)},
       {-6.0206, -26.0206, -46.0206}},
      {"power", {constant(0.5f), constant(0.05f), constant(0.005f)}, {-6.0206, -26.0206, -46.0206}},
      {"time", {constant(0.25f), constant(-0.25f), constant(0.5f)}, {0.25, -0.25, 0.5}},
      // Long enough to be reduced to runs as it is read.
      {"time", {lasting(0.25f), lasting(-0.25f), lasting(0.5f)}, {0.25, -0.25, 0.5}},
      {"power", {lasting(0.5f), lasting(0.05f), lasting(0.005f)}, {-6.0206, -26.0206, -46.0206}},
  };
  for (const auto& c : cases) {
    TScratchFolder folder;
    const TCliRun run = PlotFilesAs(folder, c.Files, c.View, "levels.svg");
    ASSERT_EQ(run.ExitCode, 0) << c.View << run.Err;
    const TSvg svg = ParseSvg(folder / "levels.svg");
    ASSERT_TRUE(svg.Parsed) << c.View;
    ASSERT_EQ(svg.Curves.size(), 3u) << c.View;
    EXPECT_THAT(svg.Legend, ::testing::ElementsAre("f0.wav", "f1.wav", "f2.wav")) << c.View;
    const char* strokes[] = {"#ff0000", "#0000ff", "#007f7f"};
    double rows[3];
    for (int i = 0; i < 3; ++i) {
      const TSvgCurve& curve = svg.Curves[static_cast<std::size_t>(i)];
      EXPECT_EQ(curve.Stroke, strokes[i]) << c.View;
      ASSERT_GE(curve.Points.size(), 20u) << c.View;
      // Flat from the second point on (the first carries the impulse's edge).
      rows[i] = curve.Points[curve.Points.size() / 2].second;
      for (std::size_t k = 2; k + 1 < curve.Points.size(); ++k)
        ASSERT_NEAR(curve.Points[k].second, rows[i], 0.011) << c.View << " point " << k;
      // Sample 0 at the plot's left edge, the last one a column from its right.
      if (std::string(c.View) != "magnitude") {
        EXPECT_NEAR(curve.Points.front().first, svg.Plot[0], 1.0) << c.View;
        EXPECT_NEAR(curve.Points.back().first, svg.Plot[0] + svg.Plot[2] - 1, 1.0) << c.View;
      }
    }
    const double k = (rows[0] - rows[1]) / (c.Levels[1] - c.Levels[0]);
    EXPECT_GT(k, 3) << c.View;
    EXPECT_NEAR(rows[2], rows[0] - k * (c.Levels[2] - c.Levels[0]), 0.03) << c.View;
    ASSERT_GE(svg.ZeroRow, 0) << c.View;
    // The grid line is drawn through its pixel's middle, which holds level 0.
    EXPECT_NEAR(svg.ZeroRow, rows[0] + k * c.Levels[0], 1.0) << c.View;
  }
}

// --spl: a unit room of gain 0.5 measured with the input's full scale at
// 120 dB SPL (and 100 dB SPL) and a 1 V output lies at 120 + 20 lg 0.5 dB
// SPL (and 20 dB lower) for 1 V on an axis labelled in dB SPL; the rows
// map to levels through the axis's own labels. Without --spl the axis says
// dB alone; the other views and a file without a full scale refuse it.
TEST(Plot, MagnitudeInDBSplFromTheRecordedFullScale) {
  TScratchFolder folder;
  std::vector<float> room(2048, 0.0f);
  room[0] = 0.5f;
  WriteWithSndfile(folder / "half.wav", room, 44100);
  for (const auto& [name, fullScale] : {std::pair{"loud.wav", "120"}, {"quiet.wav", "100"}}) {
    const TCliRun run = RunCli({"measure", "--quiet", "--sim-room", "half.wav", "--sim-noise",
                                "-200", "--noise-floor", "0", "--bits", "32", "--input-full-scale",
                                fullScale, "--output-full-scale", "1", name},
                               folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }
  const TCliRun run = RunCli({"plot", "loud.wav", "quiet.wav", "--view", "magnitude", "--spl",
                              "--volts", "1", "--from", "50", "--to", "10000", "-o", "spl.svg"},
                             folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("dB SPL (re 20 uPa) for 1 V RMS"));
  const TSvg svg = ParseSvg(folder / "spl.svg");
  ASSERT_TRUE(svg.Parsed);
  ASSERT_EQ(svg.Curves.size(), 2u);
  // The value labels: "+110dB SPL" at its row (the baseline sits a constant
  // few pixels below the row it names).
  std::vector<std::pair<double, double>> labels; // level, baseline
  for (const TSvgLabel& label : svg.Labels)
    if (label.Text.size() > 6 && label.Text.ends_with("dB SPL"))
      labels.emplace_back(std::stod(label.Text), label.Y);
  ASSERT_GE(labels.size(), 4u);
  std::sort(labels.begin(), labels.end());
  // The range's end labels may be moved inside the plot: the inner ones
  // give the scale.
  labels = {labels.begin() + 1, labels.end() - 1};
  const double perDB =
      (labels.front().second - labels.back().second) / (labels.back().first - labels.front().first);
  ASSERT_GT(perDB, 0.5);
  const auto level = [&](double Row) {
    return labels.front().first + (labels.front().second - Row) / perDB;
  };
  const auto middle = [](const TSvgCurve& Curve) {
    return Curve.Points[Curve.Points.size() / 2].second;
  };
  const double expected = 120 + 20 * std::log10(0.5);
  // Within the baseline's offset, about half a text height.
  EXPECT_NEAR(level(middle(svg.Curves[0])), expected, 6 / perDB + 0.05);
  EXPECT_NEAR(level(middle(svg.Curves[0])) - level(middle(svg.Curves[1])), 20, 0.05);

  ASSERT_EQ(
      RunCli({"plot", "loud.wav", "--view", "magnitude", "-o", "db.svg"}, folder.Path()).ExitCode,
      0);
  const TSvg plain = ParseSvg(folder / "db.svg");
  ASSERT_TRUE(plain.Parsed);
  EXPECT_TRUE(std::none_of(plain.Labels.begin(), plain.Labels.end(),
                           [](const TSvgLabel& L) { return L.Text.ends_with("SPL"); }));
  EXPECT_TRUE(std::any_of(plain.Labels.begin(), plain.Labels.end(),
                          [](const TSvgLabel& L) { return L.Text.ends_with("dB"); }));

  const struct {
    std::vector<std::string> Args;
    int Exit;
    const char* Says;
  } refusals[] = {
      {{"plot", "loud.wav", "--view", "phase", "--spl", "-o", "x.svg"}, 2, "--view magnitude"},
      {{"plot", "loud.wav", "--view", "magnitude", "--volts", "1", "-o", "x.svg"}, 2, "--spl"},
      {{"plot", "half.wav", "--view", "magnitude", "--spl", "-o", "x.svg"}, 1, "full scale"},
  };
  for (const auto& r : refusals) {
    const TCliRun refused = RunCli(r.Args, folder.Path());
    EXPECT_EQ(refused.ExitCode, r.Exit) << r.Says << refused.Err;
    EXPECT_THAT(refused.Err, HasSubstr(r.Says));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.svg"));
  }
}

// Axes that stay legible down to the smallest picture: the value range's
// edges labelled (-180 and +180 degrees of the phase view), no two labels
// closer than a text height on the value axis or touching under the plot
// (each as wide as its textLength, the width it was laid out with), the time axis
// in seconds or milliseconds, and no curve point under the legend.
TEST_F(PlotFiles, AxesAndLegendStayLegibleAtEverySize) {
  const struct {
    std::vector<std::string> Args;
    const char* Size;
    std::vector<std::string> MustShow;
  } cases[] = {
      {{"room.wav", "sweep.wav", "--view", "phase", "--delay", "auto"},
       "800x500",
       {"-180°", "+180°"}},
      {{"room.wav", "sweep.wav", "--view", "phase"}, "200x100", {"-180°", "+180°"}},
      {{"room.wav", "--view", "magnitude"}, "100x100", {}},
      {{"room.wav", "sweep.wav", "--view", "magnitude"}, "200x100", {}},
      {{"room.wav", "--view", "power"}, "200x100", {"0 s", "1 s"}},
      {{"room.wav", "--view", "time"}, "800x500", {"0 s", "0.5 s", "1 s"}},
      {{"sweep.wav", "--view", "time"}, "800x500", {"0 ms", "100 ms"}},
      {{"room.wav", "--view", "decay"}, "100x100", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"plot"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"--size", c.Size, "-o", "axes.svg"});
    const std::string what =
        c.Args[c.Args.size() > 3 && c.Args[1] != "--view" ? 3 : 2] + std::string(" ") + c.Size;
    const TCliRun run = RunCli(args, Folder->Path());
    ASSERT_EQ(run.ExitCode, 0) << what << run.Err;
    const TSvg svg = ParseSvg(*Folder / "axes.svg");
    ASSERT_TRUE(svg.Parsed) << what;
    ASSERT_GT(svg.FontSize, 0) << what;
    for (const std::string& text : c.MustShow)
      EXPECT_TRUE(std::any_of(svg.Labels.begin(), svg.Labels.end(),
                              [&](const TSvgLabel& l) { return l.Text == text; }))
          << what << ": no label " << text;
    // The lowest baseline holds the labels under the plot.
    double under = 0;
    for (const TSvgLabel& l : svg.Labels)
      under = std::max(under, l.Y);
    for (std::size_t i = 0; i < svg.Labels.size(); ++i)
      for (std::size_t j = i + 1; j < svg.Labels.size(); ++j) {
        const TSvgLabel &a = svg.Labels[i], &b = svg.Labels[j];
        const bool rowA = a.Y == under, rowB = b.Y == under;
        if (rowA && rowB) {
          const TSvgLabel &left = a.X < b.X ? a : b, &right = a.X < b.X ? b : a;
          EXPECT_GE(right.X, left.X + left.Width) << what << ": " << a.Text << " and " << b.Text;
        } else if (!rowA && !rowB) {
          EXPECT_GE(std::fabs(a.Y - b.Y), svg.FontSize)
              << what << ": " << a.Text << " and " << b.Text;
        }
      }
    if (svg.LegendBox) {
      const auto& [x, y, w, h] = *svg.LegendBox;
      for (const TSvgCurve& curve : svg.Curves)
        for (const auto& [px, py] : curve.Points)
          ASSERT_FALSE(px > x && px < x + w && py > y && py < y + h)
              << what << ": a point of a " << curve.Stroke << " curve under the legend";
    }
  }
}

// Two results' distortion curves, ten of them: each its own colour, each
// at a contrast of 3:1 or more against white (WCAG's relative luminance of
// the colour at its opacity over white), and the legend naming their files.
TEST_F(PlotFiles, DistortionCurvesOfTwoFilesKeepTheirOwnColours) {
  for (const std::string stem : {"one", "two"}) {
    WriteWithSndfile(*Folder / (stem + ".wav"), Impulse(1.0f), kRate);
    for (int k = 2; k <= 5; ++k)
      WriteWithSndfile(*Folder / (stem + "-h" + std::to_string(k) + ".wav"),
                       Impulse(0.1f / static_cast<float>(k), 0, 4096), kRate);
  }
  const TCliRun run = RunCli(
      {"plot", "one.wav", "two.wav", "--view", "distortion", "-o", "two.svg"}, Folder->Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string script = R"(
import sys, xml.etree.ElementTree as ET
ns = {'s': 'http://www.w3.org/2000/svg'}
root = ET.parse(sys.argv[1]).getroot()
for p in root.find(".//s:g[@id='curves']", ns).findall('s:path', ns):
    c, a = p.get('stroke'), float(p.get('stroke-opacity', '1'))
    rgb = [255 - (255 - int(c[i:i + 2], 16)) * a for i in (1, 3, 5)]
    lin = [(v / 255 / 12.92) if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in rgb]
    y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    print(c, round(1.05 / (y + 0.05), 3))
)";
  const std::optional<std::string> out = RunPythonScript(script, {(*Folder / "two.svg").string()});
  ASSERT_TRUE(out);
  std::set<std::string> colours;
  for (const std::string& line : Lines(*out)) {
    std::istringstream in(line);
    std::string colour;
    double contrast = 0;
    in >> colour >> contrast;
    colours.insert(colour);
    EXPECT_GE(contrast, 3.0) << colour;
  }
  EXPECT_EQ(colours.size(), 10u) << "H2 ... H5 and THD of each file: " << *out;
  const TSvg svg = ParseSvg(*Folder / "two.svg");
  EXPECT_EQ(svg.Legend.size(), 10u);
  EXPECT_THAT(svg.Legend, ::testing::Contains("two.wav: THD re H1"));
  EXPECT_THAT(svg.Legend, ::testing::Contains("one.wav: H5 re H1"));
}

// Without the delay's removal a delayed impulse's phase turns with
// frequency: its ink spreads over the plot instead of keeping to one row.
TEST(Plot, PhaseOfADelayedImpulseTurnsUnlessItsDelayIsRemoved) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "late.wav", Impulse(1, 7), kRate);
  for (const bool removed : {false, true}) {
    std::vector<std::string> args{"plot", "late.wav", "--view", "phase", "-o", "phase.png"};
    if (removed) args.insert(args.end(), {"--delay", "7"});
    const TCliRun run = RunCli(args, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TPicture picture(folder / "phase.png");
    std::map<int, int> rows;
    int columns = 0;
    for (int x = picture.Left + 10; x < picture.Right - 10; ++x)
      if (const int row = picture.InkRow(x, kRed); row >= 0) {
        ++rows[row / 10];
        ++columns;
      }
    EXPECT_GT(columns, (picture.Right - picture.Left) / 2);
    EXPECT_EQ(rows.size() <= 2, removed) << rows.size() << " bands of 10 rows hold ink";
    // Removed, it is 0 degrees: on the zero line, which it covers.
    EXPECT_EQ(picture.ZeroRow < 0, removed);
  }
}

// Decays of 0.25 and 0.5 s: below the zero line (the curves' start), the
// faster one falls twice as many rows by any time in its regression range.
TEST(Plot, DecayCurvesFallAtTheirRates) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "fast.wav", Decay(0.25, 1), kRate);
  WriteWithSndfile(folder / "slow.wav", Decay(0.5, 2), kRate);
  const TCliRun run =
      RunCli({"plot", "fast.wav", "slow.wav", "--view", "decay", "-o", "decay.png"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TPicture picture(folder / "decay.png");
  ASSERT_GE(picture.ZeroRow, 0);
  // Least-squares slopes of the curves' upper edges, rows per column, over
  // the left of the plot (the legend keeps right), past the first rows and
  // well above the noise of both.
  double sums[2][5] = {};
  for (int x = picture.Left + 5; x < picture.Left + (picture.Right - picture.Left) * 2 / 5; ++x) {
    const int fast = picture.InkRow(x, kRed, true), slow = picture.InkRow(x, kBlue, true);
    if (fast < 0 || slow < 0) continue;
    if (slow - picture.ZeroRow < 15 ||
        fast - picture.ZeroRow > 0.5 * (picture.Image.height() - picture.ZeroRow))
      continue;
    for (int i = 0; i < 2; ++i) {
      const double y = i == 0 ? fast : slow;
      sums[i][0] += 1;
      sums[i][1] += x;
      sums[i][2] += y;
      sums[i][3] += x * static_cast<double>(x);
      sums[i][4] += x * y;
    }
  }
  ASSERT_GT(sums[0][0], 20);
  const auto slope = [&](const double* S) {
    return (S[0] * S[4] - S[1] * S[2]) / (S[0] * S[3] - S[1] * S[1]);
  };
  EXPECT_NEAR(slope(sums[0]) / slope(sums[1]), 2.0, 0.1);
}

// H2 20.9 dB and H3 30.5 dB below H1 (gains 0.09 and 0.03): H3 ends where 3f
// passes 90 % of half the rate (7.2 kHz; above it lies the converters'
// filter band), H2 and the THD where 2f does (10.8 kHz; above 7.2 kHz the
// THD is H2's and covers it), on the logarithmic axis from 20 Hz to 24 kHz.
TEST_F(PlotFiles, DistortionCurvesEndWhereTheirHarmonicsLeaveTheSweep) {
  const TCliRun run =
      RunCli({"plot", "sweep.wav", "--view", "distortion", "-o", "thd.png"}, Folder->Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TPicture picture(*Folder / "thd.png");
  const int h2 = picture.CurveRow(kRed), h3 = picture.CurveRow(kBlue),
            thd = picture.CurveRow(kDarkCyan);
  ASSERT_GE(h2, 0);
  ASSERT_GE(h3, 0);
  ASSERT_GE(thd, 0);
  // Rows per dB from H2 (20 lg 0.09 = -20.915 dB) and H3 (-30.458 dB); below
  // 8 kHz the THD is 20 lg sqrt(0.09^2 + 0.03^2) = -20.458 dB.
  const double k = (h2 - h3) / (-30.458 + 20.915);
  EXPECT_GT(k, 3);
  EXPECT_NEAR(thd, h2 - k * (-20.458 + 20.915), 1.5);
  // The plot's columns from a horizontal grid line: any light row spans it.
  int left = -1, right = -1;
  for (int y = 0; y < picture.Image.height() && left < 0; ++y) {
    int first = -1, last = -1, count = 0;
    for (int x = 0; x < picture.Image.width(); ++x) {
      const TRgb p = RgbAt(picture.Image, x, y);
      if (std::abs(p.R - 215) + std::abs(p.G - 228) + std::abs(p.B - 243) <= 6) {
        ++count;
        if (first < 0) first = x;
        last = x;
      }
    }
    if (count > picture.Image.width() / 2) {
      left = first;
      right = last;
    }
  }
  ASSERT_GE(left, 0);
  const auto column = [&](double f) {
    return left + std::log(f / 20) / std::log(24000.0 / 20) * (right - left);
  };
  EXPECT_NEAR(picture.LastColumn(kBlue, h3), column(7200), 3);
  EXPECT_NEAR(picture.LastColumn(kRed, h2), column(7200), 3);
  // From 7.2 to 10.8 kHz the THD lies over H2 (their blend is neither colour):
  // the last column of ink darker than the grid near H2's row.
  int last = -1;
  for (int x = 0; x < picture.Image.width(); ++x)
    for (int y = h2 - 1; y <= h2 + 1; ++y) {
      const TRgb p = RgbAt(picture.Image, x, y);
      if (p.R + p.G + p.B < 500) last = x;
    }
  EXPECT_NEAR(last, column(10800), 3);
}

// Each failure with its exit code: 2 for arguments that make no sense, 1 for
// files that cannot be read or written; no picture is left behind.
TEST_F(PlotFiles, RefusalsAndTheirExitCodes) {
  WriteWithSndfile(*Folder / "slow-rate.wav", Impulse(1), 8000);
  std::ofstream(*Folder / "text.wav") << "no sound";
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  } cases[] = {
      {{"room.wav", "--view", "magnitude"}, 2, "-o"},
      {{"room.wav", "-o", "x.png"}, 2, "--view"},
      {{"room.wav", "--view", "spectrum", "-o", "x.png"}, 2, "--view"},
      {{"room.wav", "--view", "magnitude", "-o", "x.jpg"}, 2, ".png or .svg"},
      {{"room.wav", "--view", "magnitude", "-o", "x.png", "--size", "99x500"}, 2, "100 to 10000"},
      {{"room.wav", "--view", "magnitude", "-o", "x.png", "--size", "big"}, 2, "WIDTHxHEIGHT"},
      {{"room.wav", "--view", "time", "-o", "x.png", "--smooth", "1/3"}, 2, "--smooth"},
      {{"room.wav", "--view", "decay", "-o", "x.png", "--from", "100"}, 2, "--from"},
      {{"room.wav", "--view", "magnitude", "-o", "x.png", "--band", "1k"}, 2, "--band"},
      {{"room.wav", "--view", "decay", "-o", "x.png", "--band", "3k"}, 2, "no band"},
      {{"sweep.wav", "--view", "distortion", "-o", "x.png", "--channel", "0"}, 2, "--channel"},
      {{"room.wav", "--view", "magnitude", "-o", "x.png", "--smooth", "1/5"}, 2, "no smoothing"},
      {{"room.wav", "--view", "phase", "-o", "x.png", "--phase", "none"}, 2, "draws a phase"},
      {{"room.wav", "--view", "magnitude", "-o", "x.png", "--from", "900", "--to", "100"}, 2, ""},
      {{"missing.wav", "--view", "time", "-o", "x.png"}, 1, "missing.wav"},
      {{"text.wav", "--view", "magnitude", "-o", "x.png"}, 1, "text.wav"},
      {{"room.wav", "--view", "time", "-o", "x.png", "--channel", "1"}, 1, "no channel 1"},
      {{"room.wav", "slow-rate.wav", "--view", "time", "-o", "x.png"}, 1, "one rate"},
      {{"room.wav", "--view", "distortion", "-o", "x.png"}, 1, "room-h2.wav"},
      {{"slow-rate.wav", "--view", "decay", "--band", "16k", "-o", "x.png"}, 1, "16k band"},
      {{"room.wav", "--view", "magnitude", "-o", "no/such/folder/x.png"}, 1, "x.png"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"plot"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunCli(args, Folder->Path());
    std::string joined;
    for (const std::string& a : c.Args)
      joined += a + " ";
    EXPECT_EQ(run.ExitCode, c.Exit) << joined << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says)) << joined;
    EXPECT_EQ(run.Out, "") << joined;
    EXPECT_FALSE(std::filesystem::exists(*Folder / "x.png")) << joined;
  }
}

namespace {
// Half a second of a 1 kHz tone decaying with Tau (s).
std::vector<float> DecayingTone(double Tau) {
  std::vector<float> h(kRate / 2);
  for (std::size_t n = 0; n < h.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    h[n] = static_cast<float>(std::exp(-t / Tau) * std::sin(2 * std::numbers::pi * 1000 * t));
  }
  return h;
}
} // namespace

// The waterfall's slices stack behind the first with the hidden lines
// removed: no point of a later slice lies below the front slice's curve
// (SVG rows grow downwards), and slices that fell under the front one's
// peak are cut there.
TEST(Plot, WaterfallSlicesHideBehindTheFrontOne) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "sine.wav", DecayingTone(0.01), kRate);
  const TCliRun run =
      RunCli({"plot", "sine.wav", "--view", "waterfall", "-o", "w.svg"}, folder.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const TSvg svg = ParseSvg(folder / "w.svg");
  ASSERT_TRUE(svg.Parsed);
  ASSERT_GE(svg.Curves.size(), 10u);
  const auto& front = svg.Curves.front().Points;
  const auto frontRow = [&](double X) -> std::optional<double> {
    for (std::size_t i = 1; i < front.size(); ++i)
      if (front[i - 1].first <= X && X <= front[i].first && front[i].first > front[i - 1].first)
        return front[i - 1].second + (front[i].second - front[i - 1].second) *
                                         (X - front[i - 1].first) /
                                         (front[i].first - front[i - 1].first);
    return std::nullopt;
  };
  std::size_t checked = 0, frontPoints = front.size(), fewer = 0;
  for (std::size_t k = 1; k < svg.Curves.size(); ++k) {
    for (const auto& [x, y] : svg.Curves[k].Points)
      if (const std::optional<double> row = frontRow(x)) {
        EXPECT_LE(y, *row + 0.5) << "slice " << k << " at x " << x;
        ++checked;
      }
    fewer += svg.Curves[k].Points.size() < frontPoints;
  }
  EXPECT_GT(checked, 100u);
  EXPECT_GT(fewer, 0u) << "no slice lost a point behind the front one";
}

// The spectrogram as a colour map in vectors: a rectangle per cell in the
// map's colours, a colour bar labelled from 0 dB down, no raster image;
// in the PNG the decaying tone's column glows brighter than its
// surroundings long after the onset.
TEST(Plot, SpectrogramIsAColourMapWithAColourBar) {
  TScratchFolder folder;
  WriteWithSndfile(folder / "sine.wav", DecayingTone(0.05), kRate);
  for (const std::string size : {"800x400", "1600x900"}) {
    const TCliRun svgRun =
        RunCli({"plot", "sine.wav", "--view", "spectrogram", "--size", size, "-o", "s.svg"},
               folder.Path());
    ASSERT_EQ(svgRun.ExitCode, 0) << svgRun.Err;
    const char* const script = R"(
import sys, xml.etree.ElementTree as ET
ns = {'s': 'http://www.w3.org/2000/svg'}
root = ET.parse(sys.argv[1]).getroot()
assert root.find('.//s:image', ns) is None, 'a raster image inside'
group = lambda name: root.find(".//s:g[@id='%s']" % name, ns)
cells = group('map').findall('s:rect', ns)
print(len(cells) > 1000, len({c.get('fill') for c in cells}) > 50,
      len(group('colourbar').findall('s:rect', ns)) > 100,
      ' '.join(t.text for t in group('colourbar-labels').findall('s:text', ns)))
)";
    EXPECT_EQ(RunPythonScript(script, {(folder / "s.svg").string()}),
              "True True True 0 dB -20 dB -40 dB -60 dB -80 dB\n")
        << size;

    const TCliRun pngRun =
        RunCli({"plot", "sine.wav", "--view", "spectrogram", "--size", size, "-o", "s.png"},
               folder.Path());
    ASSERT_EQ(pngRun.ExitCode, 0) << pngRun.Err;
    const QImage image(QString::fromStdString((folder / "s.png").string()));
    ASSERT_EQ(std::to_string(image.width()) + "x" + std::to_string(image.height()), size);
    // The brightest column of a row halfway up lies on the tone, at 1 kHz of
    // the axis from 20 Hz to 24 kHz (the plot's edges: where the map ends).
    const int y = image.height() / 2;
    // The map: the row's longest run of coloured (not white) pixels.
    int left = -1, right = -1;
    for (int x = 0, start = -1; x <= image.width(); ++x) {
      const bool coloured = x < image.width() && [&] {
        const TRgb p = RgbAt(image, x, y);
        return p.R < 250 || p.G < 250 || p.B < 250;
      }();
      if (coloured && start < 0) start = x;
      if (!coloured && start >= 0) {
        if (x - 1 - start > right - left) left = start, right = x - 1;
        start = -1;
      }
    }
    int brightest = -1, most = -1;
    for (int x = left; x <= right; ++x)
      if (const TRgb p = RgbAt(image, x, y); p.R + p.G + p.B > most)
        most = p.R + p.G + p.B, brightest = x;
    ASSERT_GT(right, left);
    const double at = left + (right - left) * std::log(1000.0 / 20) / std::log(24000.0 / 20);
    EXPECT_NEAR(brightest, at, 0.02 * (right - left)) << size;
  }
}

// The average as one more curve: impulses of 0.5 and 0.25 (-6.02 and -12.04
// dB) give a power average of 10 lg(0.15625) = -8.06 dB, a dB average of
// -9.03 dB, on the rows their levels map to.
TEST(Plot, AnAverageIsOneMoreCurveOnItsLevel) {
  const struct {
    const char* How;
    double Level;
  } cases[] = {
      {"power", 10 * std::log10(0.15625)}, {"db", -9.0309}, {"vector", 20 * std::log10(0.375)}};
  for (const auto& c : cases) {
    TScratchFolder folder;
    WriteWithSndfile(folder / "a.wav", Impulse(0.5f, 10), kRate);
    WriteWithSndfile(folder / "b.wav", Impulse(0.25f, 90), kRate);
    const TCliRun run = RunCli(
        {"plot", "a.wav", "b.wav", "--view", "magnitude", "--average", c.How, "-o", "avg.svg"},
        folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << c.How << run.Err;
    const TSvg svg = ParseSvg(folder / "avg.svg");
    ASSERT_TRUE(svg.Parsed);
    ASSERT_EQ(svg.Curves.size(), 3u) << c.How;
    EXPECT_THAT(svg.Legend,
                ::testing::ElementsAre("a.wav", "b.wav", std::string(c.How) + " average"));
    double rows[3];
    for (int i = 0; i < 3; ++i) {
      const TSvgCurve& curve = svg.Curves[static_cast<std::size_t>(i)];
      ASSERT_GE(curve.Points.size(), 20u);
      rows[i] = curve.Points[curve.Points.size() / 2].second;
    }
    const double a = 20 * std::log10(0.5), b = 20 * std::log10(0.25);
    EXPECT_NEAR(rows[2], rows[0] + (rows[1] - rows[0]) * (a - c.Level) / (a - b), 0.05) << c.How;
  }
  TScratchFolder folder;
  WriteWithSndfile(folder / "a.wav", Impulse(0.5f), kRate);
  const TCliRun phase =
      RunCli({"plot", "a.wav", "a.wav", "--view", "phase", "--average", "power", "-o", "p.svg"},
             folder.Path());
  EXPECT_EQ(phase.ExitCode, 2);
  EXPECT_THAT(phase.Err, HasSubstr("drops the phase, which this view draws"));
}
