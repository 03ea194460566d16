// The window's speech transmission index: the Analysis page's STI view of a
// dropped response (the closed form of an exponential decay, its MTF drawn
// per band), of a dropped result whose record holds its noise floor in dB
// SPL (the speech-to-noise ratios of the default speech spectrum at
// 60 dB(A) against it), and a STIPA take on the loop-back device: the
// recording saved as the result, not deconvolved, its STI read from it (at
// least 0.99 through a unit room), again when that file is dropped.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

#include "MeasuredWindow.h"
#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "analysis/StiClosedForm.h"
#include "app/AnalysisPage.h"
#include "app/FigureChart.h"
#include "measurement/Excitation.h"
#include "measurement/LoopbackTestHost.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 60000; // ms: a bound against a hang, not a speed goal
constexpr int kRate = 48000;

// Samples written by libsndfile, with Comment as the INFO record's ICMT.
QString WriteWithRecord(const QString& Path, const std::vector<float>& Samples,
                        const std::string& Comment) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(Path.toStdString().c_str(), SFM_WRITE, &info);
  if (!file) qFatal("cannot write %s", qPrintable(Path));
  if (!Comment.empty()) sf_set_string(file, SF_STR_COMMENT, Comment.c_str());
  sf_writef_float(file, Samples.data(), static_cast<sf_count_t>(Samples.size()));
  sf_close(file);
  return Path;
}

struct TStiRig {
  TLoopbackTestHost Host{256, kRate, 0, 512, 512};
  TWindowRig Rig{Host};
  TFmMain& Window = Rig.Open();
  TAnalysisPage& Page = Window.AnalysisPage();

  void DropAndWait(const QString& Path) {
    Drop(Window.ACIR().Widget(), Path);
    QVERIFY2(Rig.Errors.isEmpty(), qPrintable(Rig.Errors.join("; ")));
    QTRY_VERIFY_WITH_TIMEOUT(!Page.Analysing(), kWait);
  }
  void ShowSti() {
    Rig.Find<QTabWidget>("PC")->setCurrentWidget(Rig.Find<QWidget>("TSAnalysis"));
    QTest::mouseClick(Rig.Find<QRadioButton>("RbAnSti"), Qt::LeftButton, {}, QPoint(4, 8));
  }
};
} // namespace

class TStiViewsTest : public QObject {
  Q_OBJECT

private slots:
  void droppedDecayShowsItsStiAndMtf_data() {
    QTest::addColumn<double>("T");
    QTest::newRow("T 0.5 s") << 0.5;
    QTest::newRow("T 2 s") << 2.0;
  }
  void droppedDecayShowsItsStiAndMtf() {
    QFETCH(double, T);
    TStiRig s;
    s.DropAndWait(WriteWithRecord(s.Rig.InFolder(QStringLiteral("room.wav")),
                                  DecayingSines(kRate, T, std::max(2.0, 1.2 * T + 0.1), 0.05), ""));
    s.ShowSti();
    QVERIFY(s.Rig.Find<QWidget>("PnSti")->isVisible());
    QVERIFY(!s.Rig.Find<QTableWidget>("TbRoomFigures")->isVisible());
    QVERIFY(!s.Rig.Find<QComboBox>("CBAnBand")->isEnabled());
    QVERIFY(s.Page.Sti() && s.Page.Sti()->Figures);
    const TStiFigures& figures = *s.Page.Sti()->Figures;
    QVERIFY2(std::fabs(figures.Sti - ClosedFormSti(T, INFINITY)) < 0.003,
             qPrintable(QString::number(figures.Sti)));
    const QString text = s.Rig.Find<QLabel>("LbSti")->text();
    QCOMPARE(text, s.Page.StiText());
    QVERIFY2(text.startsWith(QStringLiteral("room.wav: STI %1 (category %2); no noise known, "
                                            "uncorrected for level")
                                 .arg(figures.Sti, 0, 'f', 3)
                                 .arg(QString::fromStdString(figures.Category))),
             qPrintable(text));
    // Seven curves of m against the fourteen modulation frequencies.
    const TPlotFigure& mtf = s.Rig.Find<TFigureChart>("ACMtf")->Figure();
    QCOMPARE(mtf.Series.size(), std::size_t{7});
    QCOMPARE(mtf.Legend.front().Text,
             std::string("125 Hz: MTI ") +
                 QString::number(figures.Bands[0].Mti, 'f', 3).toStdString());
    for (const TPlotSeries& band : mtf.Series) {
      QCOMPARE(band.X.size(), std::size_t{14});
      for (std::size_t f = 0; f < band.X.size(); ++f) {
        QCOMPARE(band.X[f], kStiModulationHz[f]);
        QVERIFY2(std::fabs(band.Values[f] - ClosedFormM(T, band.X[f])) < 0.01,
                 qPrintable(QStringLiteral("%1 Hz: %2").arg(band.X[f]).arg(band.Values[f])));
      }
    }
  }

  // A result whose record holds its noise floor in dB SPL: the speech of
  // 60 dB(A) spread by the default spectrum (57.5, 60.5, 60, 54, 48, 42,
  // 36 dB in the bands) against it.
  void droppedResultUsesItsRecordedNoiseFloor() {
    TStiRig s;
    const double noise[7] = {50, 45, 40, 35, 30, 25, 20};
    const double speech[7] = {57.5, 60.5, 60, 54, 48, 42, 36};
    std::vector<float> unit(static_cast<std::size_t>(2 * kRate), 0.0f);
    unit[200] = 0.5f;
    s.DropAndWait(WriteWithRecord(
        s.Rig.InFolder(QStringLiteral("calibrated.wav")), unit,
        "Excitation: Log. Sweep, 65536 samples; Input full scale: 110 dB SPL; Noise floor: LAeq "
        "38.2 dB SPL, octaves 31.5 Hz 60, 63 Hz 55, 125 Hz 50, 250 Hz 45, 500 Hz 40, 1k Hz 35, "
        "2k Hz 30, 4k Hz 25, 8k Hz 20, 16k Hz -; Warnings: none"));
    s.ShowSti();
    QVERIFY(s.Page.Sti() && s.Page.Sti()->Figures);
    QVERIFY2(s.Page.StiText().contains(QStringLiteral(
                 "; speech 60 dB(A) (the default), noise the result's own noise floor (its "
                 "record), corrected for level")),
             qPrintable(s.Page.StiText()));
    const TStiFigures& figures = *s.Page.Sti()->Figures;
    QVERIFY(figures.LevelCorrections);
    for (int k = 0; k < 7; ++k)
      QVERIFY2(std::fabs(*figures.Bands[static_cast<std::size_t>(k)].SnrDb -
                         (speech[k] - noise[k])) < 0.05,
               qPrintable(QString::number(k)));
    QVERIFY(figures.Sti < 0.99);
    // The same file in dBFS: not used, and the page says so.
    s.DropAndWait(WriteWithRecord(s.Rig.InFolder(QStringLiteral("plain.wav")), unit,
                                  "Noise floor: LAeq -60 dBFS, octaves 125 Hz -50, 250 Hz -50, "
                                  "500 Hz -50, 1k Hz -50, 2k Hz -50, 4k Hz -50, 8k Hz -50"));
    QVERIFY2(s.Page.StiText().contains(QStringLiteral(
                 "STI 1.000 (category A+); no noise known, uncorrected for level; its recorded "
                 "noise floor is in dBFS")),
             qPrintable(s.Page.StiText()));
  }

  // A measured response is shown before it is saved; once saved, its STI
  // is computed anew from its record.
  void measuredResponseTakesItsSavedRecord() {
    TMeasuredWindow m;
    m.Measure();
    TAnalysisPage& page = m.Window.AnalysisPage();
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    QVERIFY2(page.Sti() && page.Sti()->Figures, qPrintable(page.StiText()));
    QCOMPARE(QString::fromStdString(page.Sti()->Record), m.Rig.InFolder(QStringLiteral("ir1.wav")));
    QVERIFY2(page.StiText().startsWith(QStringLiteral("ir1.wav: STI ")),
             qPrintable(page.StiText()));
  }

  // STIPA chosen as the excitation: its 18 s recorded through the loop-back
  // (a unit room), saved as the result without deconvolution, its STI
  // computed from the recording.
  void stipaTakeIsRecordedAndReadForItsSti() {
    TMeasuredWindow m;
    m.Rig.Find<QSpinBox>("SEMaxLength")->setValue(25);
    auto* type = m.Rig.Find<QComboBox>("CBType");
    type->setCurrentIndex(static_cast<int>(TExcitationType::etStipa));
    QCOMPARE(type->currentText(), QStringLiteral("STIPA"));
    const TFrame frames = StipaLength(44100);
    QCOMPARE(m.Window.SweepTime().MaximumTime(), frames);
    m.Measure();
    QVERIFY2(m.Rig.Errors.isEmpty(), qPrintable(m.Rig.Errors.join("; ")));
    TAnalysisPage& page = m.Window.AnalysisPage();
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    QVERIFY2(page.Sti() && page.Sti()->Figures,
             qPrintable(page.StiText() + QStringLiteral(" / ") + page.Message() +
                        QStringLiteral(" / %1 / ").arg(m.Window.IRTime().MaximumTime()) +
                        m.Rig.Find<QLabel>("LbProgress")->text()));
    QVERIFY(page.Sti()->Stipa);
    const double sti = page.Sti()->Figures->Sti;
    QVERIFY2(sti >= 0.99, qPrintable(page.StiText()));
    QVERIFY2(page.StiText().contains(QStringLiteral(" by STIPA; the noise in the "
                                                    "recording, uncorrected for level")),
             qPrintable(page.StiText()));
    const TPlotFigure& mtf = m.Rig.Find<TFigureChart>("ACMtf")->Figure();
    QCOMPARE(mtf.Series.size(), std::size_t{7});
    QCOMPARE(mtf.Series[2].X, (std::vector<double>{0.63, 3.15}));
    // Its 7 x 2 m values in words, as the chart draws them.
    const QString values = m.Rig.Find<QLabel>("LbSti")->toolTip();
    QVERIFY2(values.contains(QStringLiteral("500 Hz: m %1 at 0.63 Hz, %2 at 3.15 Hz")
                                 .arg(mtf.Series[2].Values[0], 0, 'f', 3)
                                 .arg(mtf.Series[2].Values[1], 0, 'f', 3)),
             qPrintable(values));
    // The recording is the result: the signal's length and more, not a
    // response, libsndfile reading it.
    const QString result = m.Rig.InFolder(QStringLiteral("ir1.wav"));
    const TSndfileRead read = ReadWithSndfile(result.toStdString());
    QVERIFY(read.Info.frames >= frames);
    double energy = 0;
    for (std::size_t n = 0; n < static_cast<std::size_t>(frames); ++n)
      energy += double{read.Samples[n]} * read.Samples[n];
    // A response of a unit room would hold its energy in its first samples.
    QVERIFY(energy / static_cast<double>(frames) > 1e-4);
    // Dropped again, its record names it a STIPA recording.
    Drop(m.Window.ACIR().Widget(), result);
    QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
    QVERIFY(page.Sti() && page.Sti()->Stipa && page.Sti()->Figures);
    QVERIFY(std::fabs(page.Sti()->Figures->Sti - sti) < 0.002);
  }
};

ZEZAVO_WINDOW_TEST(TStiViewsTest);
#include "StiViewsTest.moc"
