// Whole measurements driven through the window as a user would, on a host
// with its own audio thread.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include "MeasuredWindow.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/ResultFileName.h"
#include "measurement/ThreadedLoopbackHost.h"
#include "signal/LevelConversions.h"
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
  // The number behind "?" is claimed while the measurement runs, so that a
  // program measuring into the same folder meanwhile takes the next one,
  // and given back when nothing was saved under it.
  void theNumberIsClaimedWhileMeasuring() {
    struct TClaimSeen : IFinishStep {
      TFmMain* Window = nullptr;
      QString Name;
      bool ClaimedHidden = false, NextFree = false;
      void Deconvolve(const TFinishInput&) override {
        Name = QString::fromStdString(Window->ResultFile()->FileName);
        // Claimed by a hidden file: nothing that looks like a result.
        ClaimedHidden =
            !QFileInfo::exists(Name) &&
            QFileInfo::exists(QString::fromStdString(ResultClaimFileName(Name.toStdString())));
        NextFree = ResolveResultFileName(Name.left(Name.size() - 5).toStdString() + "?.wav") ==
                   Name.left(Name.size() - 5).toStdString() + "2.wav";
        throw std::runtime_error("Wrong IR Size: 0"); // nothing is saved
      }
      void SaveResult(const TFinishInput&) override {}
    } finish;
    TMeasuredWindow measured;
    finish.Window = &measured.Window;
    measured.Window.SetFinishStep(&finish);
    measured.Measure();
    QTRY_COMPARE_WITH_TIMEOUT(measured.Rig.Errors.size(), 1, kWait);
    QCOMPARE(finish.Name, measured.Rig.InFolder("ir1.wav"));
    QVERIFY(finish.ClaimedHidden);
    QVERIFY(finish.NextFree);
    QVERIFY(!QFileInfo::exists(finish.Name));
    QVERIFY(
        !QFileInfo::exists(QString::fromStdString(ResultClaimFileName(finish.Name.toStdString()))));
  }

  // The device dialog's attenuation lowers what is played and its gain
  // raises what is recorded: the loop-back's unnormalised response (a unit
  // impulse) comes back at their product, and so does the recording.
  void theDeviceDialogsFactorsScaleTheTake() {
    struct TCase {
      float Gain, Attenuation;
    };
    for (const TCase c : {TCase{1.0f, 1.0f}, TCase{1.0f, 0.1f}, TCase{4.0f, 0.125f}}) {
      TMeasuredWindow measured;
      measured.Rig.Find<QCheckBox>("CBNormalize")->setChecked(false);
      measured.Rig.Device.OutputAttenuation = c.Attenuation;
      measured.Measure(c.Gain);
      QVERIFY2(measured.Rig.Errors.isEmpty(), qPrintable(measured.Rig.Errors.join("; ")));
      const float factor = c.Gain * c.Attenuation;
      const TSingleArray& response = measured.Window.IRTime().Channels().Items(0).ChannelData;
      QVERIFY2(std::fabs(response[0] - factor) < 1e-4f * factor,
               qPrintable(QStringLiteral("%1 for %2").arg(response[0]).arg(factor)));
      const TSingleArray& recording = measured.Window.TimeDomain().Channels().Items(0).ChannelData;
      const TSingleArray& excitation = measured.Window.SweepTime().Channels().Items(0).ChannelData;
      for (std::size_t i = 0; i < 4096; i += 17)
        QCOMPARE(recording[i], excitation[i] * c.Attenuation * c.Gain);
    }
  }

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

    rig.TypeSize(QStringLiteral("4096"));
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
      QCOMPARE(go->text(), QStringLiteral("Stop"));
      QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);

      QStringList texts;
      for (const QList<QVariant>& signal : status)
        texts << signal.at(0).toString();
      QCOMPARE(texts.size(), 4);
      QCOMPARE(texts[0], QStringLiteral("Noisefloor Measurement"));
      // A silent loop-back: no noise at all.
      QCOMPARE(texts[1], QStringLiteral("RMS: -INFdB Peak: -INFdB"));
      QCOMPARE(texts[2], QStringLiteral("Repetition: 1"));
      QCOMPARE(texts[3], QStringLiteral("Repetition: 2"));

      // The steps' values in order, the bar moving on between them as time
      // passes (never back), then 0.
      QList<int> percents;
      for (const QList<QVariant>& signal : progress)
        percents << signal.at(0).toInt();
      QList<int> steps;
      for (int i = 0; i < percents.size(); ++i) {
        if (i > 0 && i + 1 < percents.size())
          QVERIFY2(percents[i] > percents[i - 1], qPrintable(QString::number(percents[i])));
        if (percents[i] == 25 || percents[i] == 50 || percents[i] == 100 || percents[i] == 0)
          steps << percents[i];
      }
      QCOMPARE(steps, QList<int>({25, 50, 100, 0}));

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

  // During a measurement every control stays usable; the start button stops.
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

    // Edits that would enable the start leave the button a stop button
    // while measuring.
    rig.Type("FE_Result", QStringLiteral("second.wav"));
    rig.ChooseSize("2048");
    QCOMPARE(go->text(), QStringLiteral("Stop"));
    QVERIFY(rig.Find<QSpinBox>("SEReps")->isEnabled());
    rig.Find<QSpinBox>("SEReps")->setValue(3);
    // For the next take: the running one keeps what it started with.
    QCOMPARE(window.MeasurementRequest().Take.Repetitions, 3);
    QCOMPARE(window.Engine().Settings().Repetitions.load(), 1);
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

  // The bar moves within a step as its time passes: here through the noise
  // phase, before any step's value has come.
  void progressMovesWithinAStep() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("4096");
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(2);
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    auto* bar = rig.Find<QProgressBar>("PB");
    QTest::mouseClick(rig.Find<QPushButton>("BtGo"), Qt::LeftButton);
    QCOMPARE(window.Engine().State(), TMeasurementState::msNoiseFloor);
    // The noise phase is a third of the bar (one repetition): some time into
    // its two seconds the bar shows part of it, never all.
    QTRY_VERIFY(bar->value() > 0);
    QVERIFY(bar->value() < 33);
    window.Engine().Stop();
    QCOMPARE(bar->value(), 0);
  }

  // A take can be stopped from the start button, which reads "Stop" while
  // it runs, or with Escape: it ends at once, the device stops, nothing is
  // saved and the number claimed is given back for the next take.
  void aTakeCanBeStopped_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Escape") << true;
  }
  void aTakeCanBeStopped() {
    QFETCH(bool, escape);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    // Shortcuts reach the active window only.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    rig.ChooseSize("4096");
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(1);
    rig.Find<QSpinBox>("SEMaxLength")->setValue(1);
    rig.Find<QSpinBox>("SEReps")->setValue(2);
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    auto* go = rig.Find<QPushButton>("BtGo");
    QVERIFY(OffersStart(go));
    QTest::mouseClick(go, Qt::LeftButton);
    // Through the noise phase into the first repetition.
    for (int i = 0; i < 200; ++i)
      host.Call(window.Engine());
    window.Engine().Poll();
    QCOMPARE(window.Engine().State(), TMeasurementState::msMeasuring);
    QCOMPARE(go->text(), QStringLiteral("Stop"));
    QVERIFY(go->isEnabled());

    QSignalSpy status(&window, &TFmMain::StatusChanged);
    if (escape)
      QTest::keyClick(rig.Find<QSpinBox>("SEReps"), Qt::Key_Escape);
    else
      QTest::mouseClick(go, Qt::LeftButton);
    QVERIFY(!window.Engine().Busy());
    QVERIFY(!host.Active());
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Stopped"));
    QCOMPARE(rig.Find<QLabel>("LbProgress")->text(), QStringLiteral("Stopped"));
    QCOMPARE(rig.Find<QProgressBar>("PB")->value(), 0);
    QVERIFY(OffersStart(go));
    QCoreApplication::processEvents();
    QVERIFY(rig.Errors.isEmpty());
    QCOMPARE(QDir(rig.Folder()).entryList({"*.wav"}, QDir::Files), QStringList());
    // Escape outside a take does nothing.
    QTest::keyClick(rig.Find<QSpinBox>("SEReps"), Qt::Key_Escape);
    QVERIFY(OffersStart(go));

    // The next take runs whole and is saved under the first number.
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(0);
    QTest::mouseClick(go, Qt::LeftButton);
    while (window.Engine().Busy()) {
      if (host.Active()) host.Call(window.Engine());
      window.Engine().Poll();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(QDir(rig.Folder()).entryList({"*.wav"}, QDir::Files), QStringList({"ir1.wav"}));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Done!"));
  }

  // The window's own finish step reports its errors once the measurement
  // has ended: a response that cannot be made in a message box, a result
  // that cannot be saved with its path and reason, offering another name.
  void finishStepErrorsAreShown_data() {
    QTest::addColumn<bool>("fileExcitation");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lastStatus");
    // The recording is exactly as long as the excitation: nothing is left
    // for the response.
    // The status line says the take failed, not the step it failed in.
    QTest::newRow("wrong IR size") << true << "Wrong IR Size: 0"
                                   << "Failed: Wrong IR Size: 0";
    // The result's name is taken by a folder.
    QTest::newRow("result cannot be written") << false << QString() << "Failed: An error occured! ";
  }
  void finishStepErrorsAreShown() {
    QFETCH(bool, fileExcitation);
    QFETCH(QString, error);
    QFETCH(QString, lastStatus);
    TMeasuredWindow measured;
    TWindowRig& rig = measured.Rig;
    TFmMain& window = measured.Window;
    if (fileExcitation) {
      const QString excitation = rig.InFolder("second.wav");
      QVERIFY(WriteWithSndfile(excitation.toStdString(), std::vector<float>(44100, 0.5f), 1));
      rig.Find<QComboBox>("CBType")->setCurrentIndex(4);
      rig.Type("EdExFile", excitation);
      QCOMPARE(window.SweepTime().MaximumTime(), 44100u);
    }
    const QString taken = rig.InFolder("taken.wav");
    QVERIFY(QDir(rig.Folder()).mkdir("taken.wav"));
    rig.Type("FE_Result", taken);
    QSignalSpy status(&window, &TFmMain::StatusChanged);
    measured.Measure();
    if (!error.isEmpty()) {
      QTRY_COMPARE_WITH_TIMEOUT(rig.Errors, QStringList({error}), kWait);
      QVERIFY(rig.SaveQuestions.isEmpty());
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(rig.SaveQuestions.size(), 1, kWait);
      const QString question = rig.SaveQuestions[0];
      QVERIFY2(question.startsWith("An error occured!"), qPrintable(question));
      QVERIFY2(question.contains("\"" + taken + "\""), qPrintable(question));
      QVERIFY2(question.contains("folder", Qt::CaseInsensitive), qPrintable(question));
      QVERIFY2(question.contains("another name"), qPrintable(question));
      QVERIFY(rig.Errors.isEmpty());
    }
    const QString shown = status.last().at(0).toString();
    QVERIFY2(shown.startsWith(lastStatus), qPrintable(shown));
    QCOMPARE(rig.Find<QLabel>("LbProgress")->text(), shown);
    QVERIFY(QFileInfo(taken).isDir());
  }

  // A result that could not be saved is kept: saved under another name it
  // is the response as the window holds it, in the resolution chosen.
  void aFailedSaveCanBeSavedElsewhere() {
    TMeasuredWindow measured;
    TWindowRig& rig = measured.Rig;
    TFmMain& window = measured.Window;
    const QString taken = rig.InFolder("taken.wav");
    QVERIFY(QDir(rig.Folder()).mkdir("taken.wav"));
    rig.Type("FE_Result", taken);
    rig.SaveElsewhere = true;
    int asked = 0;
    window.FileDialog = [&](const TFileDialogRequest& Request) {
      ++asked;
      // The first name is taken too; the second is free.
      return Request.Save
                 ? std::optional<TFileChoice>({asked == 1 ? taken : rig.InFolder("other?.wav"), 3})
                 : std::nullopt;
    };
    QSignalSpy status(&window, &TFmMain::StatusChanged);
    measured.Measure();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.InFolder("other1.wav")), kWait);
    QCOMPARE(asked, 2);
    QCOMPARE(rig.SaveQuestions.size(), 2); // the first failure, then the second
    QVERIFY2(rig.SaveQuestions[1].contains("\"" + taken + "\""), qPrintable(rig.SaveQuestions[1]));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Done!"));
    QVERIFY(rig.Errors.isEmpty());

    const TSndfileRead saved = ReadWithSndfile(rig.InFolder("other1.wav").toStdString());
    QCOMPARE(saved.Info.channels, 1);
    QCOMPARE(saved.Info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    QCOMPARE(saved.Info.samplerate, 44100);
    const TTimeDomain& ir = window.IRTime();
    QCOMPARE(saved.Info.frames, static_cast<sf_count_t>(ir.MaximumTime()));
    const TSingleArray& response = ir.Channels().Items(0).ChannelData;
    QVERIFY(std::equal(saved.Samples.begin(), saved.Samples.end(), response.begin()));
    // The response is the loop-back's impulse, normalised.
    QCOMPARE(response[0], DecibelToAmplitude(-0.1f));
  }

  // What would make the measurement useless is refused before it starts.
  void startRefusesWhatWouldSpoilTheResult_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("gear");
    QTest::addColumn<QString>("says");
    QTest::newRow("result folder missing") << "missing/ir?.wav" << QString() << "missing\"";
    QTest::newRow("gear file missing") << "ir?.wav"
                                       << "nogear.wav"
                                       << "does not exist";
    QTest::newRow("gear file unreadable") << "ir?.wav"
                                          << "garbage.wav"
                                          << "cannot be read";
    QTest::newRow("gear at another rate") << "ir?.wav"
                                          << "gear96k.wav"
                                          << "runs at 96000 Hz, the device at 44100 Hz";
    QTest::newRow("result name too long")
        << QString(300, 'n') + ".wav" << QString() << "the name is too long";
  }
  void startRefusesWhatWouldSpoilTheResult() {
    QFETCH(QString, result);
    QFETCH(QString, gear);
    QFETCH(QString, says);
    TMeasuredWindow measured;
    TWindowRig& rig = measured.Rig;
    TFmMain& window = measured.Window;
    QFile garbage(rig.InFolder("garbage.wav"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("RIFF, but not a wave file at all");
    garbage.close();
    QVERIFY(WriteWithSndfile(rig.InFolder("gear96k.wav").toStdString(), {1.0f}, 1, 96000));
    rig.Type("FE_Result", rig.InFolder(result));
    if (!gear.isEmpty()) rig.Type("FE_Gear", rig.InFolder(gear));
    QTest::mouseClick(rig.Find<QPushButton>("BtGo"), Qt::LeftButton);
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains(says), qPrintable(rig.Errors[0]));
    QVERIFY(!window.Engine().Busy());
    QVERIFY(!measured.Host.Active());
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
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
