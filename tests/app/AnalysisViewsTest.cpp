// The window's analysis of a response: the Analysis page after a drop onto
// the Impulse Response chart and after a measurement, its band choice, its
// decay and harmonics views; the Impulse Response page's smoothing and
// phase tools against closed forms, and its export against "zezavo-cli
// response"; the Harmonics setting.
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QUrl>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "MeasuredWindow.h"
#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "analysis/HarmonicSeparation.h"
#include "app/AnalysisPage.h"
#include "app/FigureChart.h"
#include "app/ResponseTools.h"
#include "asio/drivers/MemorylessNonlinearity.h"
#include "measurement/Excitation.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/LoopbackTestHost.h"
#include "signal/DomainChannel.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 60000; // ms: a bound against a hang, not a speed goal
constexpr int kRate = 48000;

// As a file manager drops Path onto Widget.
// Noise whose energy decays by 60 dB in T seconds, from sample 0, over a
// floor of steady noise FloorDb below its start.
std::vector<float> DecayingNoise(double T, double Seconds, double FloorDb) {
  std::mt19937 random(11);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::vector<float> samples(static_cast<std::size_t>(Seconds * kRate));
  const double floor = std::pow(10.0, FloorDb / 20);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    samples[n] = static_cast<float>(0.25 * (std::pow(10.0, -3 * t / T) + floor) * gauss(random));
  }
  return samples;
}

// A unit impulse at Delay followed by Echo at Delay + Gap.
std::vector<float> Impulses(std::size_t Length, std::size_t Delay, std::size_t Gap, float Echo) {
  std::vector<float> samples(Length, 0.0f);
  samples[Delay] = 1.0f;
  if (Gap > 0) samples[Delay + Gap] = Echo;
  return samples;
}

QString Write(const TWindowRig& Rig, const QString& Name, const std::vector<float>& Samples) {
  const QString path = Rig.InFolder(Name);
  if (!WriteWithSndfile(path.toStdString(), Samples, 1, kRate))
    qFatal("cannot write %s", qPrintable(path));
  return path;
}

double Cell(QTableWidget* Table, int Row, int Column) {
  bool valid = false;
  const double value = Table->item(Row, Column)->text().toDouble(&valid);
  if (!valid) return NAN;
  return value;
}

int ColumnOf(QTableWidget* Table, const QString& Heading) {
  for (int c = 0; c < Table->columnCount(); ++c)
    if (Table->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) ==
        Heading)
      return c;
  qFatal("no column %s", qPrintable(Heading));
}

void Click(QWidget* Widget) {
  QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, Widget->height() / 2));
}

// The rows of a chart's picture that hold a pixel of Colour (as drawn over
// white, at 35 % of its strength at least: an anti-aliased line's edge), in
// the columns Left ... Right.
std::map<int, int> PixelsByRow(const QImage& Image, QRgb Colour, int Left, int Right) {
  const double d[] = {255.0 - qRed(Colour), 255.0 - qGreen(Colour), 255.0 - qBlue(Colour)};
  const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  std::map<int, int> rows;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = Left; x < Right; ++x) {
      const QRgb p = Image.pixel(x, y);
      const double e[] = {255.0 - qRed(p), 255.0 - qGreen(p), 255.0 - qBlue(p)};
      const double t = (e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / norm;
      double residual = 0;
      for (int c = 0; c < 3; ++c)
        residual = std::max(residual, std::fabs(e[c] - t * d[c]));
      if (t >= 0.35 && residual < 25) ++rows[y];
    }
  return rows;
}
std::set<int> RowsOf(const QImage& Image, QRgb Colour, int Left, int Right) {
  std::set<int> rows;
  for (const auto& [row, count] : PixelsByRow(Image, Colour, Left, Right))
    rows.insert(row);
  return rows;
}
// The row that holds the most such pixels: a horizontal line's.
int LineRow(const QImage& Image, QRgb Colour, int Left, int Right) {
  int best = -1, most = 0;
  for (const auto& [row, count] : PixelsByRow(Image, Colour, Left, Right))
    if (count > most) {
      best = row;
      most = count;
    }
  return best;
}

// Channel colour Index as the charts draw it: with its alpha over white.
QRgb ChannelColour(int Index) {
  const TColor32 c = InitialChannelColor(Index);
  const double alpha = ((c >> 24) & 0xFF) / 255.0;
  const auto over = [alpha](uint32_t Channel) {
    return static_cast<int>(std::lround(alpha * (Channel & 0xFF) + (1 - alpha) * 255));
  };
  return qRgb(over(c >> 16), over(c >> 8), over(c));
}

// The comments ("*" lines) and the rows of numbers of a listing.
struct TListing {
  QStringList Comments;
  QStringList Header;
  std::vector<std::vector<double>> Rows;
};
TListing Parse(const QString& Text) {
  TListing listing;
  for (const QString& line : Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('*'))) {
      listing.Comments << line;
      continue;
    }
    const QStringList fields = line.split(QRegularExpression(QStringLiteral("[ ,]")));
    std::vector<double> row;
    bool numbers = true;
    for (const QString& field : fields) {
      bool valid = false;
      row.push_back(field.toDouble(&valid));
      numbers = numbers && valid;
    }
    if (numbers)
      listing.Rows.push_back(row);
    else
      listing.Header = fields;
  }
  return listing;
}

// Written equals what "zezavo-cli" Arguments lists, line for line.
void ExpectTheCommandsListing(const QString& Written, const QStringList& Arguments) {
  QProcess cli;
  cli.start(QStringLiteral(ZEZAVO_CLI), Arguments);
  QVERIFY(cli.waitForFinished(kWait));
  QCOMPARE(cli.exitCode(), 0);
  const QString listed = QString::fromUtf8(cli.readAllStandardOutput());
  const TListing mine = Parse(Written), theirs = Parse(listed);
  QVERIFY(mine.Rows.size() > 100);
  QCOMPARE(mine.Comments, theirs.Comments);
  QCOMPARE(mine.Header, theirs.Header);
  QCOMPARE(mine.Rows.size(), theirs.Rows.size());
  for (std::size_t r = 0; r < mine.Rows.size(); ++r)
    QVERIFY2(mine.Rows[r] == theirs.Rows[r], qPrintable(QStringLiteral("row %1").arg(r)));
  QCOMPARE(Written, listed);
}

// The window's rig with the Analysis page's controls at hand.
struct TAnalysisRig {
  TLoopbackTestHost Host{256, 44100, 0, 512, 512};
  TWindowRig Rig{Host};
  TFmMain& Window = Rig.Open();
  TAnalysisPage& Page = Window.AnalysisPage();
  QTableWidget* Table = Rig.Find<QTableWidget>("TbRoomFigures");

  void DropAndWait(const QString& Path) {
    Drop(Window.ACIR().Widget(), Path);
    QVERIFY2(Rig.Errors.isEmpty(), qPrintable(Rig.Errors.join("; ")));
    QTRY_VERIFY_WITH_TIMEOUT(!Page.Analysing(), kWait);
  }
  void ShowPage(const char* Name) {
    Rig.Find<QTabWidget>("PC")->setCurrentWidget(Rig.Find<QWidget>(Name));
  }
};
} // namespace

class TAnalysisViewsTest : public QObject {
  Q_OBJECT

private slots:
  // A decaying noise of known T dropped onto the Impulse Response chart: the
  // chart shows it, the Analysis page lists its figures as the closed forms
  // of an exponential decay give them.
  void dropShowsTheFiguresOfTheFile_data() {
    QTest::addColumn<double>("T");
    QTest::newRow("T 0.5 s") << 0.5;
    QTest::newRow("T 1 s") << 1.0;
  }
  void dropShowsTheFiguresOfTheFile() {
    QFETCH(double, T);
    TAnalysisRig a;
    QVERIFY(!a.Page.Message().isEmpty()); // nothing measured or dropped yet
    const std::vector<float> samples = DecayingNoise(T, 3 * T, -70);
    a.DropAndWait(Write(a.Rig, QStringLiteral("room.wav"), samples));
    QCOMPARE(a.Window.IRTime().MaximumTime(), static_cast<TFrame>(samples.size()));
    QCOMPARE(a.Window.IRTime().Channels().Items(0).ChannelData[100], samples[100]);
    a.ShowPage("TSAnalysis");
    QVERIFY(a.Table->isVisible());
    QVERIFY(a.Page.Message().isEmpty());
    QCOMPARE(a.Table->item(0, 0)->text().section(QLatin1Char(' '), 0, 0),
             QStringLiteral("broadband"));
    // Octaves by default: the broadband row and the octaves the rate allows.
    QCOMPARE(a.Table->rowCount(), static_cast<int>(a.Page.Analysis()->Bands.size()));
    QVERIFY(a.Table->rowCount() >= 9);
    const double c80 = 10 * std::log10(std::exp(13.82 * 0.08 / T) - 1);
    const double d50 = 1 - std::exp(-13.82 * 0.05 / T);
    QVERIFY2(std::fabs(Cell(a.Table, 0, ColumnOf(a.Table, "T20 s")) / T - 1) < 0.03,
             qPrintable(a.Table->item(0, ColumnOf(a.Table, "T20 s"))->text()));
    QVERIFY(std::fabs(Cell(a.Table, 0, ColumnOf(a.Table, "T30 s")) / T - 1) < 0.03);
    QVERIFY2(std::fabs(Cell(a.Table, 0, ColumnOf(a.Table, "C80 dB")) - c80) < 0.5,
             qPrintable(QStringLiteral("C80 %1, closed form %2")
                            .arg(a.Table->item(0, ColumnOf(a.Table, "C80 dB"))->text())
                            .arg(c80)));
    QVERIFY(std::fabs(Cell(a.Table, 0, ColumnOf(a.Table, "D50")) - d50) < 0.02);
    QVERIFY(std::fabs(Cell(a.Table, 0, ColumnOf(a.Table, "Ts ms")) - 1000 * T / 13.82) < 3);
  }

  // A figure the dynamic range cannot support shows "—" with its reason.
  void missingFiguresSayWhy() {
    TAnalysisRig a;
    a.DropAndWait(Write(a.Rig, QStringLiteral("noisy.wav"), DecayingNoise(1.0, 3, -30)));
    const int t30 = ColumnOf(a.Table, "T30 s");
    QCOMPARE(a.Table->item(0, t30)->text(), QString::fromUtf8("\u2014"));
    QVERIFY2(a.Table->item(0, t30)->toolTip().contains(QStringLiteral("INR")),
             qPrintable(a.Table->item(0, t30)->toolTip()));
  }

  // A measurement replaces the dropped response on the page.
  void measurementReplacesTheDroppedResponse() {
    TMeasuredWindow measured;
    TAnalysisPage& page = measured.Window.AnalysisPage();
    auto* table = measured.Rig.Find<QTableWidget>("TbRoomFigures");
    Drop(measured.Window.ACIR().Widget(),
         Write(measured.Rig, QStringLiteral("room.wav"), DecayingNoise(1.0, 3, -70)));
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    const QString dropped = table->item(0, ColumnOf(table, "T30 s"))->text();
    QCOMPARE(page.Analysis()->Rate, double(kRate));
    measured.Measure();
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    QVERIFY2(measured.Rig.Errors.isEmpty(), qPrintable(measured.Rig.Errors.join("; ")));
    QCOMPARE(page.Analysis()->Rate, 44100.0);
    QCOMPARE(page.Analysis()->Length, measured.Window.IRTime().MaximumTime());
    QVERIFY(table->item(0, ColumnOf(table, "T30 s"))->text() != dropped);
    // The file's name is enough: its folder would crowd the legend.
    QVERIFY(page.DecayChart().Figure().Legend.front().Text.starts_with("ir1.wav, "));
  }

  // Third octaves replace the octaves in the table; a band chosen in the
  // list is the table's row and the decay drawn.
  void bandChoiceSwitchesTableAndDecay() {
    TAnalysisRig a;
    a.DropAndWait(Write(a.Rig, QStringLiteral("room.wav"), DecayingNoise(1.0, 3, -70)));
    const int octaves = a.Table->rowCount();
    a.ShowPage("TSAnalysis");
    Choose(a.Rig.Find<QComboBox>("CBAnBands"), QStringLiteral("Thirds"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.Page.Analysing(), kWait);
    QVERIFY(a.Table->rowCount() > 2 * octaves);
    QStringList labels;
    for (int row = 1; row < a.Table->rowCount(); ++row)
      labels << a.Table->item(row, 0)->text().section(QLatin1Char(' '), 0, 0);
    QVERIFY2(labels.contains(QStringLiteral("1.25k")) && labels.contains(QStringLiteral("800")),
             qPrintable(labels.join(',')));
    Choose(a.Rig.Find<QComboBox>("CBAnBand"), QStringLiteral("1.25k"));
    QCOMPARE(a.Table->item(a.Table->currentRow(), 0)->text().section(QLatin1Char(' '), 0, 0),
             QStringLiteral("1.25k"));
    QVERIFY(std::fabs(Cell(a.Table, a.Table->currentRow(), ColumnOf(a.Table, "T30 s")) - 1.0) <
            0.05);
    Click(a.Rig.Find<QRadioButton>("RbAnDecay"));
    TFigureChart& chart = a.Page.DecayChart();
    QVERIFY(chart.isVisible());
    QVERIFY(!a.Table->isVisible());
    QVERIFY2(chart.Figure().Legend.front().Text.find("1.25k Hz") != std::string::npos,
             chart.Figure().Legend.front().Text.c_str());
    // A row of the table chooses the band as well.
    Click(a.Rig.Find<QRadioButton>("RbAnFigures"));
    a.Table->selectRow(1);
    QCOMPARE(a.Rig.Find<QComboBox>("CBAnBand")->currentIndex(), 1);
    Click(a.Rig.Find<QRadioButton>("RbAnDecay"));
    QVERIFY(chart.Figure().Legend.front().Text.find(labels.front().toStdString() + " Hz") !=
            std::string::npos);
    // The decay curve is drawn, falling from the top left: its colour fills
    // many rows of the plot.
    const QImage picture = chart.grab().toImage();
    QVERIFY(RowsOf(picture, ChannelColour(0), 60, picture.width() / 2).size() > 40);
  }

  // A result with harmonic files beside it: the harmonics view shows H2 and
  // H3 at their levels (-40 and -43.1 dB re H1) and the THD (1.22 %); a file
  // without them takes the view away again.
  void harmonicsShowWhenTheirFilesLieBeside() {
    TAnalysisRig a;
    const QString result = Write(a.Rig, QStringLiteral("dut.wav"), Impulses(9600, 0, 0, 0));
    for (const auto& [order, level] : {std::pair{2, 0.01f}, std::pair{3, 0.007f}}) {
      TCutResponse cut{std::vector<float>(2048, 0.0f), 0};
      cut.Samples[0] = level;
      Write(a.Rig, QString::fromStdString(HarmonicFileName("dut.wav", order)), WrappedSamples(cut));
    }
    auto* harmonics = a.Rig.Find<QRadioButton>("RbAnHarmonics");
    QVERIFY(!harmonics->isEnabled());
    a.DropAndWait(result);
    QVERIFY(harmonics->isEnabled());
    a.ShowPage("TSAnalysis");
    Click(harmonics);
    QVERIFY(a.Page.DistortionChart().isVisible());
    const TDistortionFigures& d = *a.Page.Distortion();
    QCOMPARE(d.HighestOrder(), 3);
    const auto at = std::lower_bound(d.Frequencies.begin(), d.Frequencies.end(), 1000.0);
    const auto i = static_cast<std::size_t>(at - d.Frequencies.begin());
    QVERIFY(std::fabs(d.HarmonicDb[0][i] + 40) < 0.05);
    QVERIFY(std::fabs(d.HarmonicDb[1][i] - 20 * std::log10(0.007)) < 0.05);
    QVERIFY(std::fabs(d.ThdPercent[i] - 100 * std::hypot(0.01, 0.007)) < 0.005);
    // Drawn: H2 in the first colour, H3 in the second, on rows of their own.
    const QImage picture = a.Page.DistortionChart().grab().toImage();
    const int h2 = LineRow(picture, ChannelColour(0), 60, picture.width() - 20);
    const int h3 = LineRow(picture, ChannelColour(1), 60, picture.width() - 20);
    QVERIFY(h2 >= 0 && h3 >= 0);
    QVERIFY2(h3 - h2 > 8, qPrintable(QStringLiteral("H2 row %1, H3 row %2").arg(h2).arg(h3)));

    a.DropAndWait(Write(a.Rig, QStringLiteral("plain.wav"), Impulses(9600, 10, 0, 0)));
    QVERIFY(!harmonics->isEnabled());
    QVERIFY(!a.Page.DistortionChart().isVisible());
    QVERIFY(a.Rig.Find<QRadioButton>("RbAnFigures")->isChecked());
  }

  // A file that cannot be read is refused with its reason; the response
  // shown stays.
  void unreadableDropIsRefused() {
    TAnalysisRig a;
    a.DropAndWait(Write(a.Rig, QStringLiteral("room.wav"), DecayingNoise(0.5, 1.5, -70)));
    const TFrame length = a.Window.IRTime().MaximumTime();
    const QString bogus = a.Rig.InFolder(QStringLiteral("bogus.wav"));
    QFile file(bogus);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF0000WAVEjunk");
    file.close();
    Drop(a.Window.ACIR().Widget(), bogus);
    QCOMPARE(a.Rig.Errors.size(), 1);
    QVERIFY2(a.Rig.Errors.front().contains(QStringLiteral("bogus.wav")),
             qPrintable(a.Rig.Errors.front()));
    QCOMPARE(a.Window.IRTime().MaximumTime(), length);
  }

  // AIFF and AU files made by sox are read as the command line reads them,
  // sample for sample as libsndfile reads them (within a step of the file's
  // resolution: for AIFF the two scale full range by one step apart);
  // ".aiff", which names no registered format, by its content.
  void aiffAndAuDropsAreRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bits");
    QTest::newRow("imp.aiff") << "imp.aiff" << 16;
    QTest::newRow("imp.aif, 24 bits") << "imp.aif" << 24;
    QTest::newRow("imp.au") << "imp.au" << 16;
  }
  void aiffAndAuDropsAreRead() {
    QFETCH(QString, name);
    QFETCH(int, bits);
    TAnalysisRig a;
    const QString source = Write(a.Rig, QStringLiteral("source.wav"), DecayingNoise(0.3, 1, -70));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {source, QStringLiteral("-b"), QString::number(bits), a.Rig.InFolder(name)});
    QVERIFY(sox.waitForFinished(kWait));
    QCOMPARE(sox.exitCode(), 0);
    const TSndfileRead oracle = ReadWithSndfile(a.Rig.InFolder(name).toStdString());
    QCOMPARE(oracle.Info.samplerate, kRate);
    QVERIFY(oracle.Samples.size() > 1000);

    a.DropAndWait(a.Rig.InFolder(name));
    QCOMPARE(a.Window.IRTime().MaximumTime(), static_cast<TFrame>(oracle.Samples.size()));
    const TSingleArray& shown = a.Window.IRTime().Channels().Items(0).ChannelData;
    const float step = std::ldexp(1.0f, 1 - bits);
    for (std::size_t i = 0; i < oracle.Samples.size(); ++i)
      QVERIFY2(std::fabs(shown[i] - oracle.Samples[i]) <= step,
               qPrintable(QStringLiteral("sample %1: %2, libsndfile %3")
                              .arg(i)
                              .arg(shown[i])
                              .arg(oracle.Samples[i])));
    QCOMPARE(a.Page.Analysis()->Rate, double(kRate));
  }

  // The comb of an impulse and its echo at half the level, 10 ms later,
  // ripples from +3.5 to -6 dB every 100 Hz; smoothed over many ripples it
  // is flat at 10 lg 1.25 = 0.97 dB. "none" gives back the chart's own view.
  void smoothingChangesTheCurve_data() {
    QTest::addColumn<QString>("smoothing");
    QTest::addColumn<bool>("flat");
    QTest::newRow("1/1 octave") << "1/1" << true;
    QTest::newRow("1/2 octave") << "1/2" << true;
    QTest::newRow("1/48 octave") << "1/48" << false;
  }
  void smoothingChangesTheCurve() {
    QFETCH(QString, smoothing);
    QFETCH(bool, flat);
    TAnalysisRig a;
    a.DropAndWait(Write(a.Rig, QStringLiteral("comb.wav"), Impulses(4800, 0, 480, 0.5f)));
    a.ShowPage("TSIR");
    Click(a.Rig.Find<QRadioButton>("RBIRMagnitude"));
    auto* box = a.Rig.Find<QComboBox>("CBIRSmoothing");
    QCOMPARE(box->currentText(), QStringLiteral("1/6")); // the default
    TFigureChart& figure = a.Window.ResponseTools().Figure();
    QVERIFY(figure.isVisible());
    QVERIFY(!a.Window.ACIR().Widget()->isVisible());
    Choose(box, smoothing);
    const TPlotSeries& curve = figure.Figure().Series.front();
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (std::size_t i = 0; i < curve.X.size(); ++i)
      if (curve.X[i] >= 2000 && curve.X[i] <= 10000) {
        low = std::min(low, curve.Values[i]);
        high = std::max(high, curve.Values[i]);
      }
    if (flat) {
      QVERIFY2(std::fabs(low - 0.97) < 0.3 && std::fabs(high - 0.97) < 0.3,
               qPrintable(QStringLiteral("%1 ... %2 dB").arg(low).arg(high)));
    } else {
      QVERIFY2(high - low > 6, qPrintable(QStringLiteral("%1 ... %2 dB").arg(low).arg(high)));
    }
    // The picture: a flat curve keeps to a few rows, a rippling one spans many.
    const QImage picture = figure.grab().toImage();
    const std::size_t rows =
        RowsOf(picture, ChannelColour(0), picture.width() / 2, picture.width() - 30).size();
    QVERIFY2(flat ? rows < 10 : rows > 20, qPrintable(QString::number(rows)));

    Choose(box, QStringLiteral("none"));
    QVERIFY(!figure.isVisible());
    QVERIFY(a.Window.ACIR().Widget()->isVisible());
    QCOMPARE(int(a.Window.ACIR().View()), int(TChartView::cvMagnitude));
  }

  // The phase tools on an impulse 100 samples late (2.0833 ms at 48 kHz).
  void phaseToolsShowTheirClosedForms_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("at1k");    // the value at 1 kHz
    QTest::addColumn<QString>("legend"); // what the legend adds to the file's name
    QTest::newRow("group delay") << "Group Delay"
                                 << "ms" << 100.0 / kRate * 1000 << "late.wav";
    QTest::newRow("phase, delay removed") << "Phase - Delay"
                                          << "°" << 0.0 << "late.wav, delay removed";
    QTest::newRow("unwrapped") << "Unwrapped"
                               << "°" << -360.0 * 1000 * 100 / kRate << "late.wav";
    QTest::newRow("minimum phase") << "Minimum Phase"
                                   << "°" << 0.0 << "late.wav, minimum phase";
    QTest::newRow("excess phase") << "Excess Phase"
                                  << "°" << 0.0 << "late.wav, excess phase, delay removed";
    // The excess phase's group delay: the delay removed, as from the phase.
    QTest::newRow("excess group delay")
        << "Excess GD"
        << "ms" << 0.0 << "late.wav, excess group delay, delay removed";
  }
  void phaseToolsShowTheirClosedForms() {
    QFETCH(QString, tool);
    QFETCH(QString, unit);
    QFETCH(double, at1k);
    QFETCH(QString, legend);
    TAnalysisRig a;
    a.DropAndWait(Write(a.Rig, QStringLiteral("late.wav"), Impulses(4800, 100, 0, 0)));
    a.ShowPage("TSIR");
    Click(a.Rig.Find<QRadioButton>("RBPhase"));
    QCOMPARE(a.Rig.Find<QComboBox>("CBIRSmoothing")->currentText(), QStringLiteral("none"));
    QVERIFY(a.Window.ACIR().Widget()->isVisible()); // the plain phase: the chart's own view
    Choose(a.Rig.Find<QComboBox>("CBIRPhase"), tool);
    TFigureChart& figure = a.Window.ResponseTools().Figure();
    QVERIFY(figure.isVisible());
    QCOMPARE(QString::fromStdString(figure.Figure().YUnit), unit);
    const QString named = QString::fromStdString(figure.Figure().Legend.front().Text);
    QVERIFY2(named.endsWith(legend), qPrintable(named));
    const TPlotSeries& curve = figure.Figure().Series.front();
    const auto at = std::lower_bound(curve.X.begin(), curve.X.end(), 1000.0);
    const auto i = static_cast<std::size_t>(at - curve.X.begin());
    const double expected = at1k * curve.X[i] / 1000 * (unit == "°" ? 1 : 1000 / curve.X[i]);
    QVERIFY2(std::fabs(curve.Values[i] - expected) < (unit == "°" ? 2 : 0.01),
             qPrintable(QStringLiteral("%1 at %2 Hz, not %3")
                            .arg(curve.Values[i])
                            .arg(curve.X[i])
                            .arg(expected)));
    // The range holds the whole curve (the unwrapped phase falls to -15000
    // degrees by 20 kHz).
    const TPlotFigure& shown = figure.Figure();
    for (std::size_t k = 0; k < curve.X.size(); ++k)
      if (curve.X[k] >= shown.XLower && curve.X[k] <= shown.XUpper)
        QVERIFY2(curve.Values[k] >= shown.YLower && curve.Values[k] <= shown.YUpper,
                 qPrintable(QStringLiteral("%1 at %2 Hz outside %3 ... %4")
                                .arg(curve.Values[k])
                                .arg(curve.X[k])
                                .arg(shown.YLower)
                                .arg(shown.YUpper)));
  }

  // "Export…" writes what "zezavo-cli response" lists for the same settings,
  // line for line.
  void exportMatchesTheCommandLine_data() {
    QTest::addColumn<QString>("smoothing");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("1/3, phase, frd") << "1/3"
                                     << "Phase"
                                     << "frd" << QStringList{"--smooth", "1/3", "--format", "frd"};
    QTest::newRow("1/6, unwrapped less delay, txt")
        << "1/6"
        << "Unwrapped - Delay"
        << "txt"
        << QStringList{"--smooth", "1/6", "--unwrap", "--delay", "auto", "--format", "txt"};
    QTest::newRow("none, minimum, csv")
        << "none"
        << "Minimum Phase"
        << "csv" << QStringList{"--phase", "minimum", "--format", "csv"};
    // The excess phase is taken with the delay removed, its group delay too.
    QTest::newRow("var, excess, csv")
        << "var"
        << "Excess GD"
        << "csv" << QStringList{"--smooth", "var",  "--phase",  "excess",
                                "--delay",  "auto", "--format", "csv"};
  }
  void exportMatchesTheCommandLine() {
    QFETCH(QString, smoothing);
    QFETCH(QString, tool);
    QFETCH(QString, extension);
    QFETCH(QStringList, options);
    TAnalysisRig a;
    const QString input = Write(a.Rig, QStringLiteral("comb.wav"), Impulses(4800, 30, 96, 0.5f));
    a.DropAndWait(input);
    a.ShowPage("TSIR");
    Click(a.Rig.Find<QRadioButton>("RBPhase"));
    Choose(a.Rig.Find<QComboBox>("CBIRPhase"), tool);
    Click(a.Rig.Find<QRadioButton>("RBIRMagnitude"));
    Choose(a.Rig.Find<QComboBox>("CBIRSmoothing"), smoothing);
    const QString output = a.Rig.InFolder(QStringLiteral("comb.") + extension);
    a.Window.ResponseTools().ExportDialog = [&](const QString&) { return output; };
    auto* button = a.Rig.Find<QPushButton>("BtIRExport");
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(a.Rig.Errors.isEmpty(), qPrintable(a.Rig.Errors.join("; ")));
    QFile exported(output);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(exported.readAll());

    ExpectTheCommandsListing(written, QStringList{"response", input} + options);
  }

  // After a measurement, Export lists the take as it is saved (16 bits by
  // default) and as the command line reads it: the same levels at -60 dB,
  // the file's channels in the notes, the same CSV columns (the raw phase
  // and its group delay) for the same settings.
  void exportOfAMeasuredTakeMatchesTheCommandLine_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("frd") << "frd" << QStringList{"--smooth", "1/6", "--format", "frd"};
    QTest::newRow("csv") << "csv" << QStringList{"--smooth", "1/6", "--format", "csv"};
  }
  void exportOfAMeasuredTakeMatchesTheCommandLine() {
    QFETCH(QString, extension);
    QFETCH(QStringList, options);
    TMeasuredWindow m;
    m.Measure(0.001f); // -60 dB, a few steps of 16 bits
    QVERIFY2(m.Rig.Errors.isEmpty(), qPrintable(m.Rig.Errors.join("; ")));
    const QString take = m.Rig.InFolder(QStringLiteral("ir1.wav"));
    QVERIFY(QFile::exists(take));
    m.Rig.Find<QTabWidget>("PC")->setCurrentWidget(m.Rig.Find<QWidget>("TSIR"));
    Click(m.Rig.Find<QRadioButton>("RBIRMagnitude"));
    Choose(m.Rig.Find<QComboBox>("CBIRSmoothing"), QStringLiteral("1/6"));
    const QString output = m.Rig.InFolder(QStringLiteral("take.") + extension);
    m.Window.ResponseTools().ExportDialog = [&](const QString&) { return output; };
    QTest::mouseClick(m.Rig.Find<QPushButton>("BtIRExport"), Qt::LeftButton);
    QVERIFY2(m.Rig.Errors.isEmpty(), qPrintable(m.Rig.Errors.join("; ")));
    QFile exported(output);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(exported.readAll());
    if (extension == QLatin1String("csv"))
      QVERIFY2(written.startsWith(QStringLiteral("frequency_hz,magnitude_db,phase_deg,"
                                                 "group_delay_ms\n")),
               qPrintable(written.left(80)));
    ExpectTheCommandsListing(written, QStringList{"response", take} + options);
  }

  // A measurement with Harmonics 3 through a loop-back with the simulated
  // device's polynomial (y = u + 0.1 u^2 + 0.05 u^3 of the full-scale
  // sweep: H2 = 0.05, H3 = 0.0125, H1 = 1.0375) shows its harmonics, from
  // the finish step, and writes their files; the next measurement without
  // harmonics clears them; a refused separation shows as an error with the
  // result saved.
  void measuredHarmonicsShowOnTheAnalysisPage() {
    TMeasuredWindow m;
    TMemorylessNonlinearity device;
    device.Prepare({0.1, 0.05});
    m.Host.OnBufferSwitch = [&](TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
      device.Apply(In[0].data(), static_cast<int32_t>(In[0].size()));
      m.Window.ASIOHostBufferSwitch(In, Out);
    };
    TAnalysisPage& page = m.Window.AnalysisPage();
    auto* harmonics = m.Rig.Find<QRadioButton>("RbAnHarmonics");
    m.Rig.ChooseSize(QStringLiteral("16384"));
    Type(m.Rig.Find<QSpinBox>("SEHarmonics"), QStringLiteral("3"));
    m.Measure();
    QVERIFY2(m.Rig.Errors.isEmpty(), qPrintable(m.Rig.Errors.join("; ")));
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    for (const char* name : {"ir1.wav", "ir1-h2.wav", "ir1-h3.wav"})
      QVERIFY2(QFile::exists(m.Rig.InFolder(QString::fromLatin1(name))), name);
    QVERIFY(!QFile::exists(m.Rig.InFolder(QStringLiteral("ir1-h4.wav"))));
    QVERIFY(harmonics->isEnabled());
    m.Rig.Find<QTabWidget>("PC")->setCurrentWidget(m.Rig.Find<QWidget>("TSAnalysis"));
    Click(harmonics);
    QVERIFY(page.DistortionChart().isVisible());
    const TDistortionFigures& d = *page.Distortion();
    QCOMPARE(d.HighestOrder(), 3);
    const auto at = std::lower_bound(d.Frequencies.begin(), d.Frequencies.end(), 1000.0);
    const auto i = static_cast<std::size_t>(at - d.Frequencies.begin());
    const double h2 = 20 * std::log10(0.05 / 1.0375), h3 = 20 * std::log10(0.0125 / 1.0375);
    QVERIFY2(std::fabs(d.HarmonicDb[0][i] - h2) < 0.5,
             qPrintable(QString::number(d.HarmonicDb[0][i])));
    QVERIFY2(std::fabs(d.HarmonicDb[1][i] - h3) < 0.5,
             qPrintable(QString::number(d.HarmonicDb[1][i])));
    const QImage picture = page.DistortionChart().grab().toImage();
    QVERIFY(LineRow(picture, ChannelColour(0), 60, picture.width() / 2) >= 0);
    QVERIFY(LineRow(picture, ChannelColour(1), 60, picture.width() / 2) >= 0);

    Type(m.Rig.Find<QSpinBox>("SEHarmonics"), QStringLiteral("0"));
    m.Measure();
    QVERIFY2(m.Rig.Errors.isEmpty(), qPrintable(m.Rig.Errors.join("; ")));
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    QVERIFY(!harmonics->isEnabled());
    QVERIFY(!page.DistortionChart().isVisible());

    // A 4096-sample log sweep leaves H3 too short a window.
    m.Rig.ChooseSize(QStringLiteral("4096"));
    Type(m.Rig.Find<QSpinBox>("SEHarmonics"), QStringLiteral("5"));
    m.Measure();
    QTRY_VERIFY_WITH_TIMEOUT(!m.Rig.Errors.isEmpty(), kWait);
    QVERIFY2(m.Rig.Errors.front().contains(QStringLiteral("H3 cannot be separated")) &&
                 m.Rig.Errors.front().contains(QStringLiteral("ir3.wav\" is saved without")),
             qPrintable(m.Rig.Errors.front()));
    QVERIFY(QFile::exists(m.Rig.InFolder(QStringLiteral("ir3.wav"))));
    QVERIFY(!QFile::exists(m.Rig.InFolder(QStringLiteral("ir3-h2.wav"))));
    QVERIFY(!harmonics->isEnabled());
  }

  // The Harmonics setting: stored under "Harmonics" in "Program", read at
  // the next start, handed to the finish step for exponential sweeps only.
  void harmonicsSettingReachesTheFinishStep_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("handed");
    QTest::newRow("log sweep") << int(TExcitationType::etLogSweep) << 4;
    QTest::newRow("sync sweep") << int(TExcitationType::etSyncSweep) << 4;
    QTest::newRow("lin sweep") << int(TExcitationType::etLinearSweep) << 0;
    QTest::newRow("MLS") << int(TExcitationType::etMLSNoise) << 0;
  }
  void harmonicsSettingReachesTheFinishStep() {
    QFETCH(int, type);
    QFETCH(int, handed);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize(QStringLiteral("4096"));
    Type(rig.Find<QSpinBox>("SEHarmonics"), QStringLiteral("4"));
    rig.Find<QComboBox>("CBType")->setCurrentIndex(type);
    QCOMPARE(rig.Find<QSpinBox>("SEHarmonics")->isEnabled(), handed > 0);
    QCOMPARE(window.FinishOptions().Harmonics, handed);
    rig.Close();
    QCOMPARE(QSettings(rig.SettingsPath(), QSettings::IniFormat).value("Program/Harmonics").toInt(),
             4);
    rig.Open();
    QCOMPARE(rig.Find<QSpinBox>("SEHarmonics")->value(), 4);
  }
};

ZEZAVO_WINDOW_TEST(TAnalysisViewsTest);
#include "AnalysisViewsTest.moc"
