// Whole measurements driven through the window as a user would, on a host
// with its own audio thread.
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include "WindowRig.h"
#include "WindowTests.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/ThreadedLoopbackHost.h"
#include "support/SndfileOracle.h"

namespace {
// Stands in for the deconvolution and the save step: notes what it finds
// when it runs, and creates the result file so that the next "?" counts on.
class TFileFinish : public IFinishStep {
public:
  explicit TFileFinish(TFmMain& Window) : FWindow(Window) {}
  QStringList Log;
  bool RecordingHoldsExcitation = false;
  TFrame RecordingLength = 0;

  void Deconvolve(const TFinishInput& Input) override {
    Log << "deconvolve";
    const TSingleArray& excitation = Input.Excitation;
    const TSingleArray& recording = Input.Recording.Channels().Items(0).ChannelData;
    RecordingLength = Input.Recording.MaximumTime();
    RecordingHoldsExcitation = recording.size() >= excitation.size() &&
                               std::equal(excitation.begin(), excitation.end(), recording.begin());
  }
  void SaveResult(const TFinishInput&) override {
    const QString name = QString::fromStdString(FWindow.ResultFile()->FileName);
    Log << "save " + name;
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) file.write("result");
  }

private:
  TFmMain& FWindow;
};

constexpr int kWait = 120000; // ms: a generous bound, not a speed goal
} // namespace

class TWindowMeasurementTest : public QObject {
  Q_OBJECT

private slots:
  void measurementAsAUserWould() {
    // Output latency 512 samples, looped back with exactly that delay: the
    // recording holds the excitation from position 0.
    TThreadedLoopbackHost host(256, 44100, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    host.OnBufferSwitch = [&window](const TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
      window.Engine().ASIOHostBufferSwitch(nullptr, In, Out);
    };
    TFileFinish finish(window);
    window.SetFinishStep(&finish);

    QTest::keyClicks(rig.Find<QComboBox>("CBSize")->lineEdit(), QStringLiteral("4096"));
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(1);
    rig.Find<QSpinBox>("SEMaxLength")->setValue(2);
    rig.Find<QSpinBox>("SEReps")->setValue(2);
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    auto* go = rig.Find<QPushButton>("BtGo");
    QVERIFY(go->isEnabled());

    for (int measurement = 1; measurement <= 2; ++measurement) {
      QSignalSpy status(&window, &TFmMain::StatusChanged);
      QSignalSpy progress(rig.Find<QProgressBar>("PB"), &QProgressBar::valueChanged);
      finish.Log.clear();
      QTest::mouseClick(go, Qt::LeftButton);
      QVERIFY(!go->isEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(go->isEnabled(), kWait);

      QStringList texts;
      for (const QList<QVariant>& signal : status)
        texts << signal.at(0).toString();
      QCOMPARE(texts.size(), 4);
      QCOMPARE(texts[0], QStringLiteral("Noisefloor Measurement"));
      // A silent loop-back: no noise at all.
      QCOMPARE(texts[1], QStringLiteral("RMS: -INFdB Peak: -INFdB"));
      QCOMPARE(texts[2], QStringLiteral("Repetition: 1"));
      QCOMPARE(texts[3], QStringLiteral("Repetition: 2"));

      QList<int> percents;
      for (const QList<QVariant>& signal : progress)
        percents << signal.at(0).toInt();
      QCOMPARE(percents, QList<int>({25, 50, 100, 0}));

      const QString expected = rig.InFolder(QStringLiteral("ir%1.wav").arg(measurement));
      QCOMPARE(finish.Log, QStringList({"deconvolve", "save " + expected}));
      QVERIFY(finish.RecordingHoldsExcitation);
      // Without noise the repetitions run to the maximum length, 2 s.
      QCOMPARE(finish.RecordingLength, 88200u);
      QCOMPARE(window.ACTime().TimeUpper(), 88200u);
      QVERIFY(!host.Active());
      QCOMPARE(rig.Find<QProgressBar>("PB")->value(), 0);
    }
    QVERIFY(rig.Errors.isEmpty());
  }

  // During a measurement every control stays usable except the start button.
  void controlsStayUsableWhileMeasuring() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("1024");
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(0);
    rig.Find<QSpinBox>("SEMaxLength")->setValue(1);
    rig.Type("FE_Result", QStringLiteral("first.wav"));
    auto* go = rig.Find<QPushButton>("BtGo");
    QTest::mouseClick(go, Qt::LeftButton);
    QVERIFY(window.Engine().Busy());
    for (int i = 0; i < 20; ++i)
      host.Call(window.Engine());
    window.Engine().Poll();

    // Edits that would enable the button leave it disabled while measuring.
    rig.Type("FE_Result", QStringLiteral("second.wav"));
    rig.ChooseSize("2048");
    QVERIFY(!go->isEnabled());
    QVERIFY(rig.Find<QSpinBox>("SEReps")->isEnabled());
    rig.Find<QSpinBox>("SEReps")->setValue(3);
    QCOMPARE(window.Engine().Settings().Repetitions.load(), 3);
    QCOMPARE(window.SweepTime().MaximumTime(), 2048u);
    // The result name cleared meanwhile: the button does not come back.
    rig.Type("FE_Result", QString());

    while (window.Engine().Busy()) {
      if (host.Active()) host.Call(window.Engine());
      window.Engine().Poll();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QVERIFY(!go->isEnabled());
    rig.Type("FE_Result", QStringLiteral("third.wav"));
    QVERIFY(go->isEnabled());
    QVERIFY(rig.Errors.isEmpty());
  }

  // The window's own finish step reports its errors in a message box, once
  // the measurement has ended.
  void finishStepErrorsAreShown_data() {
    QTest::addColumn<bool>("fileExcitation");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lastStatus");
    // The recording is exactly as long as the excitation: nothing is left
    // for the response.
    QTest::newRow("wrong IR size") << true << "ir.wav"
                                   << "Wrong IR Size: 0"
                                   << "Deconvolution in Progress... ";
    QTest::newRow("result cannot be written") << false << "no such folder/ir.wav"
                                              << "An error occured!"
                                              << "Saving... ";
  }
  void finishStepErrorsAreShown() {
    QFETCH(bool, fileExcitation);
    QFETCH(QString, result);
    QFETCH(QString, error);
    QFETCH(QString, lastStatus);
    TThreadedLoopbackHost host(256, 44100, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    host.OnBufferSwitch = [&window](TArrayOfSingleArray& In, TArrayOfSingleArray& Out) {
      window.ASIOHostBufferSwitch(In, Out);
    };
    rig.ChooseSize("4096");
    if (fileExcitation) {
      const QString excitation = rig.InFolder("second.wav");
      QVERIFY(WriteWithSndfile(excitation.toStdString(), std::vector<float>(44100, 0.5f), 1));
      rig.Find<QComboBox>("CBType")->setCurrentIndex(4);
      rig.Type("EdExFile", excitation);
      QCOMPARE(window.SweepTime().MaximumTime(), 44100u);
    }
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(0);
    rig.Find<QSpinBox>("SEMaxLength")->setValue(1);
    rig.Type("FE_Result", rig.InFolder(result));
    QSignalSpy status(&window, &TFmMain::StatusChanged);
    auto* go = rig.Find<QPushButton>("BtGo");
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(go->isEnabled(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Errors, QStringList({error}), kWait);
    QCOMPARE(status.last().at(0).toString(), lastStatus);
    QVERIFY(!QFile::exists(rig.InFolder(result)));
  }

  void startThatFailsIsReported() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    host.FailToStart = true;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("1024");
    rig.Type("FE_Result", QStringLiteral("r.wav"));
    QTest::mouseClick(rig.Find<QPushButton>("BtGo"), Qt::LeftButton);
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY(!window.Engine().Busy());
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
  }
};

ZEZAVO_WINDOW_TEST(TWindowMeasurementTest);
#include "WindowMeasurementTest.moc"
