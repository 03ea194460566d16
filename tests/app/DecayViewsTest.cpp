// The Impulse Response page's waterfall and spectrogram: each shows the
// picture "zezavo-cli plot" draws of the loaded response, the spectrogram's
// brightest column where the response rings, a file loaded while a picture
// is computed gets its own, and the pictures are computed off the window
// and audio threads.
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "MeasuredWindow.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "app/DecayViews.h"
#include "app/FigureChart.h"
#include "app/ResponseTools.h"
#include "measurement/LoopbackTestHost.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 60000; // ms: a bound against a hang, not a speed goal
constexpr int kRate = 48000;

// e^(-t/Tau) sin(2 pi F t), Seconds long.
std::vector<float> RingingSine(double F, double Tau, double Seconds) {
  std::vector<float> samples(static_cast<std::size_t>(Seconds * kRate));
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    samples[n] = static_cast<float>(std::exp(-t / Tau) * std::sin(2 * std::numbers::pi * F * t));
  }
  return samples;
}

// Noise whose energy falls 60 dB in T seconds.
std::vector<float> DecayingNoise(double T, double Seconds) {
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::vector<float> samples(static_cast<std::size_t>(Seconds * kRate));
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(
        0.25 * std::pow(10.0, -3.0 * static_cast<double>(n) / kRate / T) * gauss(random));
  return samples;
}

std::string Write(const TWindowRig& Rig, const QString& Name, const std::vector<float>& Samples) {
  const QString path = Rig.InFolder(Name);
  if (!WriteWithSndfile(path.toStdString(), Samples, 1, kRate))
    qFatal("cannot write %s", qPrintable(path));
  return path.toStdString();
}

// What "zezavo-cli plot Name --view View" draws at Size, run in the rig's
// folder so that its legend names the file as the window's does.
QImage Plotted(const TWindowRig& Rig, const QString& Name, const char* View, QSize Size) {
  QProcess cli;
  cli.setWorkingDirectory(Rig.Folder());
  cli.start(QStringLiteral(ZEZAVO_CLI),
            {QStringLiteral("plot"), Name, QStringLiteral("--view"), QLatin1String(View),
             QStringLiteral("--size"), QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()),
             QStringLiteral("-o"), QStringLiteral("plotted.png")});
  if (!cli.waitForFinished(kWait) || cli.exitCode() != 0)
    qFatal("zezavo-cli plot failed: %s", cli.readAllStandardError().constData());
  return QImage(Rig.InFolder(QStringLiteral("plotted.png"))).convertToFormat(QImage::Format_RGB32);
}

QImage Shown(QWidget& Widget) {
  return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void Click(QWidget* Widget) {
  QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, Widget->height() / 2));
}

// The Power view with picture Index of its tool (1 waterfall, 2 spectrogram).
void ChoosePicture(const TWindowRig& Rig, int Index) {
  Rig.Find<QTabWidget>("PC")->setCurrentWidget(Rig.Find<QWidget>("TSIR"));
  Click(Rig.Find<QRadioButton>("RBIRPower"));
  auto* tool = Rig.Find<QComboBox>("CBIRPower");
  QVERIFY(tool->isVisible());
  tool->setCurrentIndex(Index);
}

// The pictures as rows: the tool's index and the plot view's name.
void AddPictureRows() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("view");
  QTest::newRow("Waterfall") << 1 << "waterfall";
  QTest::newRow("Spectrogram") << 2 << "spectrogram";
}

// The spectrogram's colour map runs from black to pale yellow: a bright
// cell is red, orange or yellow; the picture's background is white.
bool Bright(QRgb P) {
  return qRed(P) > 200 && qGreen(P) > 120 && qBlue(P) < 160;
}
bool Background(QRgb P) {
  return qRed(P) > 235 && qGreen(P) > 235 && qBlue(P) > 235;
}

struct TColumns {
  int Left = -1, Right = -1; // the map's extent
  int Brightest = -1;        // the column with the most bright cells
};
// The map is the widest run of columns whose pixels are mostly coloured:
// the labels beside it cover less of their columns, and the colour bar
// right of it stands apart by a white gap.
TColumns MapColumns(const QImage& Image) {
  std::vector<int> coloured(static_cast<std::size_t>(Image.width())), bright(coloured.size());
  for (int x = 0; x < Image.width(); ++x)
    for (int y = 0; y < Image.height(); ++y) {
      coloured[static_cast<std::size_t>(x)] += !Background(Image.pixel(x, y));
      bright[static_cast<std::size_t>(x)] += Bright(Image.pixel(x, y));
    }
  TColumns c;
  for (int x = 0; x < Image.width();) {
    int end = x;
    while (end < Image.width() && coloured[static_cast<std::size_t>(end)] >= Image.height() / 2)
      ++end;
    if (end - x > c.Right - c.Left + 1) {
      c.Left = x;
      c.Right = end - 1;
    }
    x = std::max(end, x + 1);
  }
  for (int x = c.Left, most = 0; x >= 0 && x <= c.Right; ++x)
    if (bright[static_cast<std::size_t>(x)] > most) {
      most = bright[static_cast<std::size_t>(x)];
      c.Brightest = x;
    }
  return c;
}
} // namespace

class TDecayViewsTest : public QObject {
  Q_OBJECT

private slots:
  // Each picture is the one the command line draws of the file, at the
  // size of the page's chart, in the chart's place.
  void eachPictureIsThePlotOfTheLoadedResponse_data() { AddPictureRows(); }
  void eachPictureIsThePlotOfTheLoadedResponse() {
    QFETCH(int, index);
    QFETCH(QString, view);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    window.LoadResponseFile(Write(rig, QStringLiteral("ring.wav"), RingingSine(1000, 0.02, 0.3)));
    const QImage power = Shown(*window.ACIR().Widget());
    ChoosePicture(rig, index);
    TDecayViews& decay = window.ResponseTools().DecayViews();
    QTRY_VERIFY_WITH_TIMEOUT(decay.Current(), kWait);
    QVERIFY(decay.isVisible());
    QVERIFY(!window.ACIR().Widget()->isVisible());
    QCOMPARE(decay.geometry(), window.ACIR().Widget()->geometry());
    QVERIFY2(decay.Message().isEmpty(), qPrintable(decay.Message()));
    const QImage shown = Shown(decay);
    QVERIFY(shown != power);
    QVERIFY(shown ==
            Plotted(rig, QStringLiteral("ring.wav"), view.toLatin1().constData(), decay.size()));

    // The picture tool stays inside the page at the window's first size,
    // beside the view buttons.
    auto* tool = rig.Find<QComboBox>("CBIRPower");
    QVERIFY(tool->geometry().right() < rig.Find<QWidget>("TSIR")->width());
    QVERIFY(tool->geometry().left() > rig.Find<QRadioButton>("RBPhase")->geometry().right());

    // Magnitude shows its smoothed figure, without the picture tool; back
    // in Power the picture again, and its first item gives the chart back.
    Click(rig.Find<QRadioButton>("RBIRMagnitude"));
    QVERIFY(!decay.isVisible());
    QVERIFY(!tool->isVisible());
    QVERIFY(window.ResponseTools().Figure().isVisible());
    Click(rig.Find<QRadioButton>("RBIRPower"));
    QVERIFY(decay.isVisible());
    QVERIFY(!window.ResponseTools().Figure().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(decay.Current(), kWait);
    QVERIFY(Shown(decay) == shown);
    tool->setCurrentIndex(0);
    QVERIFY(!decay.isVisible());
    QVERIFY(window.ACIR().Widget()->isVisible());
  }

  // The spectrogram rings where the response does: the brightest column
  // of a 500 Hz and a 4 kHz ringing lies at its frequency on the map's
  // logarithmic axis from 20 Hz to half the rate.
  void spectrogramRingsAtTheResponsesFrequency() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    TDecayViews& decay = window.ResponseTools().DecayViews();
    ChoosePicture(rig, 2);
    for (const double f : {500.0, 4000.0}) {
      window.LoadResponseFile(
          Write(rig, QStringLiteral("ring%1.wav").arg(f), RingingSine(f, 0.05, 0.5)));
      QTRY_VERIFY_WITH_TIMEOUT(decay.Current(), kWait);
      const TColumns c = MapColumns(Shown(decay));
      QVERIFY(c.Right - c.Left > decay.width() / 2);
      const double expected =
          c.Left + (c.Right - c.Left + 1) * std::log2(f / 20) / std::log2(kRate / 2.0 / 20);
      QVERIFY2(std::fabs(c.Brightest - expected) <= 4,
               qPrintable(QStringLiteral("%1 Hz: column %2, expected %3 (map %4 ... %5)")
                              .arg(f)
                              .arg(c.Brightest)
                              .arg(expected)
                              .arg(c.Left)
                              .arg(c.Right)));
    }
  }

  // A file loaded while the last one's picture is computed is the one
  // shown; the older picture never is.
  void newFileWhilePictureIsComputedShowsTheNewFile_data() { AddPictureRows(); }
  void newFileWhilePictureIsComputedShowsTheNewFile() {
    QFETCH(int, index);
    QFETCH(QString, view);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    const std::string room = Write(rig, QStringLiteral("room.wav"), DecayingNoise(1.0, 3.0));
    const std::string ring = Write(rig, QStringLiteral("ring.wav"), RingingSine(2000, 0.01, 0.2));
    TDecayViews& decay = window.ResponseTools().DecayViews();
    ChoosePicture(rig, index);
    const QSize size = decay.size();
    const QImage roomPicture = Plotted(rig, QStringLiteral("room.wav"), qPrintable(view), size);
    const QImage ringPicture = Plotted(rig, QStringLiteral("ring.wav"), qPrintable(view), size);
    QVERIFY(roomPicture != ringPicture);

    window.LoadResponseFile(room);
    QVERIFY(decay.Busy());
    window.LoadResponseFile(ring);
    QVERIFY(!decay.Current());
    QVERIFY(!decay.Message().isEmpty());
    QElapsedTimer waited;
    waited.start();
    while (!decay.Current() && waited.elapsed() < kWait) {
      QTest::qWait(2);
      QVERIFY(Shown(decay) != roomPicture);
    }
    QVERIFY(decay.Current());
    QVERIFY(Shown(decay) == ringPicture);
  }

  // Before a measurement there is no picture, and the page says why; a
  // measured response is pictured by neither the window thread nor the
  // audio thread.
  void picturesAreComputedOffTheWindowAndAudioThreads() {
    TMeasuredWindow measured;
    std::atomic<std::thread::id> audio{};
    measured.Host.OnBufferSwitch = [&](TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
      audio = std::this_thread::get_id();
      measured.Window.ASIOHostBufferSwitch(In, Out);
    };
    ChoosePicture(measured.Rig, 1);
    TDecayViews& decay = measured.Window.ResponseTools().DecayViews();
    QTRY_VERIFY_WITH_TIMEOUT(decay.Current(), kWait);
    QVERIFY(decay.Picture().isNull());
    QVERIFY(decay.Message().contains(QStringLiteral("measure")));

    measured.Measure();
    QVERIFY2(measured.Rig.Errors.isEmpty(), qPrintable(measured.Rig.Errors.join("; ")));
    QTRY_VERIFY_WITH_TIMEOUT(decay.Current(), kWait);
    QVERIFY(!decay.Picture().isNull());
    QVERIFY(audio.load() != std::thread::id());
    QVERIFY(decay.PaintedOn() != audio.load());
    QVERIFY(decay.PaintedOn() != std::this_thread::get_id());
    QVERIFY(decay.PaintedOn() != std::thread::id());
  }
};

ZEZAVO_WINDOW_TEST(TDecayViewsTest);

#include "DecayViewsTest.moc"
