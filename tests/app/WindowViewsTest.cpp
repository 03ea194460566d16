// Every view of the window shows the data it claims to show: the impulse
// response after a second measurement, the spectra after new data, the live
// charts while the recording and the noise floor grow, the zoom feedback on
// every chart, and the warnings a finished result comes with.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUrl>

#include <cmath>

#include "FftwSpectrum.h"
#include "MeasuredWindow.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "chart/widgets/AudioChartWidget.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/ThreadedLoopbackHost.h"
#include "signal/RandomGenerator.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 120000; // ms: a generous bound against a hang, not a speed goal

TAudioChartWidget& ControlOf(IWindowChart& Chart) {
  auto* widget = dynamic_cast<TAudioChartWidget*>(Chart.Widget());
  if (!widget) qFatal("the window's chart is no chart control");
  return *widget;
}

// What the chart shows now, and what it shows when painted afresh from its
// data: the two differ when a change did not reach it.
QImage Shown(IWindowChart& Chart) {
  return Chart.Widget()->grab().toImage();
}
QImage Fresh(IWindowChart& Chart) {
  ControlOf(Chart).Chart().SetBackgroundDirty();
  ControlOf(Chart).Invalidate();
  return Chart.Widget()->grab().toImage();
}

std::vector<float> Samples(const TTimeDomain& Time) {
  const TSingleArray& data = Time.Channels().Items(0).ChannelData;
  return std::vector<float>(data.begin(), data.begin() + Time.MaximumTime());
}

// The frequency container holds the spectrum of Time by FFTW (zero-padded
// to its FFT size): real parts, imaginary parts up to their sign
// convention, and the magnitudes in dB.
void ExpectSpectrumOf(const TTimeDomain& Time, const TFrequencyDomain& Frequency) {
  std::vector<float> block = Samples(Time);
  QVERIFY(Frequency.FFTSize() >= block.size());
  block.resize(Frequency.FFTSize(), 0.0f);
  const auto expected = FftwSpectrum(block);
  const TFrequencyDomainChannel& channel = Frequency.Channels().Items(0);
  const std::size_t half = Frequency.FFTSize() / 2;
  double largest = 0;
  for (const auto& bin : expected)
    largest = std::max(largest, std::abs(bin));
  for (std::size_t k = 1; k < half; k += 97) {
    const double tolerance = 1e-5 * largest;
    QVERIFY2(std::fabs(channel.Spectrum[k] - expected[k].real()) <= tolerance,
             qPrintable(QStringLiteral("bin %1 real").arg(k)));
    QVERIFY2(std::fabs(std::fabs(channel.Spectrum[half + k]) - std::fabs(expected[k].imag())) <=
                 tolerance,
             qPrintable(QStringLiteral("bin %1 imaginary").arg(k)));
    QVERIFY2(std::fabs(std::pow(10.0, channel.Magnitude[k] / 20) - std::abs(expected[k])) <=
                 tolerance,
             qPrintable(QStringLiteral("bin %1 magnitude").arg(k)));
  }
}

void Move(QWidget* Widget, QPoint Position, Qt::MouseButtons Buttons) {
  QMouseEvent event(QEvent::MouseMove, QPointF(Position), QPointF(Widget->mapToGlobal(Position)),
                    Qt::NoButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}

// How far apart two colours are, by their largest channel difference.
int Contrast(QRgb A, QRgb B) {
  return std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                   std::abs(qBlue(A) - qBlue(B))});
}
} // namespace

class TWindowViewsTest : public QObject {
  Q_OBJECT

private slots:
  // A second measurement whose response has the length of the first (here
  // a quarter of its level, three samples later) shows in every view of the
  // Impulse Response page without switching views.
  void secondMeasurementShowsInEveryView_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Time") << "RBIRTime";
    QTest::newRow("Power") << "RBIRPower";
    QTest::newRow("Magnitude") << "RBIRMagnitude";
    QTest::newRow("Phase") << "RBPhase";
  }
  void secondMeasurementShowsInEveryView() {
    QFETCH(QString, button);
    TMeasuredWindow measured;
    TFmMain& window = measured.Window;
    IWindowChart& chart = window.ACIR();
    measured.Rig.Find<QCheckBox>("CBNormalize")->setChecked(false);
    measured.Rig.Find<QTabWidget>("PC")->setCurrentWidget(measured.Rig.Find<QWidget>("TSIR"));
    measured.Measure(1.0f);
    QTest::mouseClick(measured.Rig.Find<QRadioButton>(button.toLatin1().constData()),
                      Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    const QImage first = Shown(chart);
    const TFrame length = window.IRTime().MaximumTime();

    measured.Measure(0.25f, 3);
    QVERIFY2(measured.Rig.Errors.isEmpty(), qPrintable(measured.Rig.Errors.join("; ")));
    QCOMPARE(window.IRTime().MaximumTime(), length);
    QVERIFY(std::fabs(window.IRTime().Channels().Items(0).ChannelData[3] - 0.25f) < 1e-4f);
    const QImage second = Shown(chart);
    QVERIFY(second != first);
    QVERIFY(second == Fresh(chart));
    if (button == "RBIRMagnitude" || button == "RBPhase")
      ExpectSpectrumOf(window.IRTime(), window.IRFreq());
  }

  // Phase before any Magnitude shows the response's phase; with no
  // response yet (silence), neither view draws a curve.
  void phaseBeforeMagnitudeShowsTheResponse() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>("TSIR"));
    for (const char* button : {"RBPhase", "RBIRMagnitude"}) {
      QTest::mouseClick(rig.Find<QRadioButton>(button), Qt::LeftButton, Qt::NoModifier,
                        QPoint(4, 6));
      QVERIFY2(!window.IRFreq().Channels().Items(0).Visible(), button);
    }
    QTest::mouseClick(rig.Find<QRadioButton>("RBIRTime"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, 6));

    // A response arrives as the finish step delivers it.
    TTimeDomain& ir = window.IRTime();
    ir.SetMaximumTime(3000);
    SetRandSeed(7);
    for (float& sample : ir.Channels().Items(0).ChannelData)
      sample = static_cast<float>(RandomUniform() - 0.5);
    window.View().ResponseChanged();
    QTest::mouseClick(rig.Find<QRadioButton>("RBPhase"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, 6));
    QCOMPARE(int(window.ACIR().View()), int(TChartView::cvPhase));
    QVERIFY(window.IRFreq().Channels().Items(0).Visible());
    QCOMPARE(window.IRFreq().FFTSize(), 4096u);
    ExpectSpectrumOf(ir, window.IRFreq());
  }

  // A response dropped before any measurement shows in the Time and Power
  // views too, not only in those computed from it: the chart draws its
  // curve (magenta pixels), not an empty plot.
  void dropBeforeAMeasurementShowsInTheTimeViews() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>("TSIR"));
    const QString file = rig.InFolder("dropped.wav");
    std::vector<float> response(2000, 0.0f);
    for (std::size_t i = 0; i < response.size(); ++i)
      response[i] = static_cast<float>(0.8 * std::exp(-0.004 * i) * std::cos(0.3 * i));
    QVERIFY(WriteWithSndfile(file.toStdString(), response, 1, 44100));
    window.LoadResponseFile(file.toStdString());
    QVERIFY(window.IRTime().Channels().Items(0).Visible());
    for (const char* view : {"RBIRTime", "RBIRPower"}) {
      QTest::mouseClick(rig.Find<QRadioButton>(view), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
      const QImage shown = Fresh(window.ACIR());
      int magenta = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QColor c = shown.pixelColor(x, y);
          if (c.red() > 200 && c.blue() > 200 && c.green() < 80) ++magenta;
        }
      QVERIFY2(magenta > 50,
               qPrintable(QStringLiteral("%1: %2 curve pixels").arg(view).arg(magenta)));
    }
  }

  // Files dropped together: each file's response to choose, and their
  // vector average shown. An impulse of 0.5 at sample 100 and a pair
  // 0.25, 0.125 from sample 300 have onsets 200 samples apart: aligned,
  // the mean is 0.375 at 300 and 0.0625 at 340, nothing elsewhere. Files
  // of two rates are refused and the response shown stays.
  void filesDroppedTogetherShowTheirAverage() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    std::vector<float> first(2000, 0.0f), second(2000, 0.0f);
    first[100] = 0.5f;
    second[300] = 0.25f;
    second[340] = 0.125f;
    const std::string a = rig.InFolder("a.wav").toStdString(),
                      b = rig.InFolder("b.wav").toStdString(),
                      other = rig.InFolder("other.wav").toStdString();
    QVERIFY(WriteWithSndfile(a, first, 1, 44100));
    QVERIFY(WriteWithSndfile(b, second, 1, 44100));
    QVERIFY(WriteWithSndfile(other, first, 1, 48000));
    // Both dragged onto the Impulse Response chart at once.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                  QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.ACIR().Widget(), &enter);
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.ACIR().Widget(), &drop);
    const TTimeDomain& time = window.IRTime();
    QCOMPARE(time.Channels().Count(), 3);
    auto* list = rig.Find<QComboBox>("CBIRChannel");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("a.wav"));
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("average (aligned at onsets)"));
    const TSingleArray& average = time.Channels().Items(2).ChannelData;
    for (TFrame n = 0; n < time.MaximumTime(); ++n) {
      const float expected = n == 300 ? 0.375f : n == 340 ? 0.0625f : 0.0f;
      QVERIFY2(average[static_cast<std::size_t>(n)] == expected, qPrintable(QString::number(n)));
    }
    QCOMPARE(time.Channels().Items(1).ChannelData[340], 0.125f);
    bool refused = false;
    try {
      window.LoadAveragedResponseFiles({a, other});
    } catch (const std::runtime_error& error) {
      refused = std::string(error.what()).find("need one rate") != std::string::npos;
    }
    QVERIFY(refused);
    QCOMPARE(time.Channels().Count(), 3);
  }

  // The unsmoothed Magnitude view's range fits each new response (a fixed
  // 0 ... -140 dB would cut one saved without normalisation, here up to
  // +20 dB): it spans every level FFTW finds, with less than a step of
  // room above; a zoom is kept across views until the next response.
  void magnitudeRangeFitsEachNewResponse() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>("TSIR"));
    TAudioChartYAxis& axis = ControlOf(window.ACIR()).Chart().YAxis();
    for (const double gain : {10.0, 0.01}) {
      std::vector<float> block(3000, 0.0f);
      for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(gain * std::exp(-0.003 * i) * std::cos(0.2 * i));
      const QString file = rig.InFolder(QStringLiteral("r%1.wav").arg(gain));
      QVERIFY(WriteWithSndfile(file.toStdString(), block, 1, 44100));
      window.LoadResponseFile(file.toStdString());
      QTest::mouseClick(rig.Find<QRadioButton>("RBIRMagnitude"), Qt::LeftButton, Qt::NoModifier,
                        QPoint(4, 6));
      block.resize(window.IRFreq().FFTSize(), 0.0f);
      const std::vector<double> magnitudes = FftwMagnitudes(block);
      double low = 1e300, high = -1e300;
      for (std::size_t k = 1; k < magnitudes.size(); ++k) {
        low = std::min(low, 20 * std::log10(magnitudes[k]));
        high = std::max(high, 20 * std::log10(magnitudes[k]));
      }
      const QString range = QStringLiteral("gain %1: %2 ... %3 dB shown for %4 ... %5 dB")
                                .arg(gain)
                                .arg(axis.ValueLower())
                                .arg(axis.ValueUpper())
                                .arg(low)
                                .arg(high);
      QVERIFY2(axis.ValueUpper() >= high && axis.ValueUpper() - high < 11, qPrintable(range));
      QVERIFY2(axis.ValueLower() <= low, qPrintable(range));

      // The user's zoom stays across views until the next response.
      axis.SetValueRange(-5, 5);
      for (const char* view : {"RBPhase", "RBIRMagnitude"})
        QTest::mouseClick(rig.Find<QRadioButton>(view), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, 6));
      QCOMPARE(axis.ValueLower(), -5.0);
      QCOMPARE(axis.ValueUpper(), 5.0);
    }
  }

  // While a measurement runs, the noise floor's and the recording's charts
  // show all that has come in, until the user zooms.
  void liveChartsFollowTheMeasurement() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("4096");
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(1);
    rig.Find<QSpinBox>("SEMaxLength")->setValue(2);
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    QTest::mouseClick(rig.Find<QPushButton>("BtGo"), Qt::LeftButton);
    QVERIFY(window.Engine().Busy());
    auto run = [&](int Calls) {
      for (int i = 0; i < Calls; ++i)
        host.Call(window.Engine());
      window.Engine().Poll();
      window.ACNF().Refresh();
      window.ACTime().Refresh();
    };
    // The noise phase: 1 s, 173 calls of 256 samples.
    run(40);
    QCOMPARE(window.NoiseFloorTime().MaximumTime(), 40u * 256);
    QCOMPARE(window.ACNF().TimeLower(), 0u);
    QCOMPARE(window.ACNF().TimeUpper(), 40u * 256);
    run(100);
    QCOMPARE(window.ACNF().TimeUpper(), 140u * 256);
    // Measuring.
    run(100);
    const TFrame recorded = window.TimeDomain().MaximumTime();
    QVERIFY(recorded > 10000);
    QCOMPARE(window.ACTime().TimeUpper(), recorded);
    // Zoomed in, the view stays where the user put it.
    window.ACTime().SetTimeRange(100, 600);
    run(20);
    QVERIFY(window.TimeDomain().MaximumTime() > recorded);
    QCOMPARE(window.ACTime().TimeLower(), 100u);
    QCOMPARE(window.ACTime().TimeUpper(), 600u);
    // Reset, it follows again.
    window.ACTime().ResetRange();
    run(20);
    QCOMPARE(window.ACTime().TimeUpper(), window.TimeDomain().MaximumTime());
    while (window.Engine().Busy()) {
      if (host.Active()) host.Call(window.Engine());
      window.Engine().Poll();
    }
  }

  // The zoom rectangle and the "Reset ..." texts show on every chart: each
  // gesture's feedback stands out from the plot's white.
  void zoomFeedbackShowsOnEveryChart_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QPoint>("to");
    for (const char* chart : {"ACSweep", "ACNF", "ACTime", "ACIR"}) {
      const char* page = QByteArray(chart) == "ACSweep"  ? "TSSettings"
                         : QByteArray(chart) == "ACNF"   ? "TSNoise"
                         : QByteArray(chart) == "ACTime" ? "TSTime"
                                                         : "TSIR";
      QTest::addRow("%s rectangle", chart) << page << chart << QPoint(200, 70);
      QTest::addRow("%s reset texts", chart) << page << chart << QPoint(60, 10);
    }
  }
  void zoomFeedbackShowsOnEveryChart() {
    QFETCH(QString, page);
    QFETCH(QString, chart);
    QFETCH(QPoint, to);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    rig.Open();
    rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>(page.toLatin1().constData()));
    auto* widget = rig.Find<TAudioChartWidget>(chart.toLatin1().constData());
    const QPoint from(100, 40);
    const QImage before = widget->grab().toImage();
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    Move(widget, to, Qt::LeftButton);
    const QImage during = widget->grab().toImage();
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    // The feedback's pixels, and how they stand out from what was there.
    int changed = 0, strong = 0; // pixels that changed, and that stand out
    for (int y = 0; y < during.height(); ++y)
      for (int x = 0; x < during.width(); ++x) {
        const QRgb was = before.pixel(x, y), is = during.pixel(x, y);
        if (was == is) continue;
        ++changed;
        strong += Contrast(was, is) >= 96;
      }
    // Anti-aliased text has its soft edges; its strokes stand out.
    QVERIFY2(strong > 40, qPrintable(QStringLiteral("%1 of %2").arg(strong).arg(changed)));
    if (to.y() > from.y()) {
      // The rectangle's top edge on the plot.
      QVERIFY(Contrast(before.pixel(150, from.y()), during.pixel(150, from.y())) >= 96);
    }
  }

  // The warnings a check of the result reports come after "Done!".
  void warningsComeAfterDone() {
    TMeasuredWindow measured;
    TFmMain& window = measured.Window;
    // The standard finish step, and a check of the saved result that warns.
    struct TWarningFinish : IFinishStep {
      TFinishStep Step;
      IMeasurementView& View;
      TFmMain& Window;
      TWarningFinish(TFmMain& Window)
          : Step(Window.IRTime(), Window.View()), View(Window.View()), Window(Window) {}
      // What the window's run handed over at the start.
      void Deconvolve(const TFinishInput& Input) override {
        Step.Options() = TFinishOptions{"", false, Window.Run().Request().Finish.Result};
        Step.Deconvolve(Input);
      }
      void SaveResult(const TFinishInput& Input) override {
        Step.SaveResult(Input);
        View.ReportWarnings({"The input is silent: check the input channel.",
                             "The result clips: lower the output level."});
      }
    } finish(window);
    window.SetFinishStep(&finish);
    QStringList order;
    QObject::connect(&window, &TFmMain::StatusChanged, [&](const QString& Text) { order << Text; });
    window.WarningBox = [&](const QString& Message) { order << "warning: " + Message; };
    measured.Measure(1.0f);
    QTRY_VERIFY_WITH_TIMEOUT(!order.isEmpty() && order.last().contains("The result clips"), kWait);
    // The quality gate's own warnings (this take clips) come after "Done!" too.
    const qsizetype done = order.lastIndexOf(QStringLiteral("Done!"));
    QVERIFY2(done >= 0 && done < order.size() - 1, qPrintable(order.join(" | ")));
    for (qsizetype i = done + 1; i < order.size(); ++i)
      QVERIFY2(order[i].startsWith("warning: "), qPrintable(order[i]));
    QVERIFY2(order.last().contains("The input is silent: check the input channel."),
             qPrintable(order.last()));
    QVERIFY2(order.last().contains("The result clips: lower the output level."),
             qPrintable(order.last()));
    QVERIFY(QFile::exists(measured.Rig.InFolder("ir1.wav")));
  }
};

ZEZAVO_WINDOW_TEST(TWindowViewsTest);
#include "WindowViewsTest.moc"
